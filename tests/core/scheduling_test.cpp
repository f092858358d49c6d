#include <gtest/gtest.h>

#include "core/recorder.hpp"
#include "engine/core/scheduler.hpp"
#include "support/test_runtime.hpp"

using coretest::Events;
using coretest::Recorder;

namespace {

// Sequences written the way game code writes them.
class Sequencer : public engine::Behaviour {
  RICO_COMPONENT(Sequencer, engine::Behaviour)
 public:
  std::vector<std::string> log;
  bool flag = false;
  std::shared_ptr<int> alive = std::make_shared<int>(0);  // watches the frame's locals

  engine::Sequence GameWait(float s) {
    co_await engine::WaitSeconds{s};
    log.push_back("game@" + std::to_string(engine::Time::frameCount()));
  }
  engine::Sequence RealWait(float s) {
    co_await engine::WaitRealSeconds{s};
    log.push_back("real@" + std::to_string(engine::Time::frameCount()));
  }
  engine::Sequence Frames() {
    log.push_back("f0@" + std::to_string(engine::Time::frameCount()));
    co_await engine::NextFrame{};
    log.push_back("f1@" + std::to_string(engine::Time::frameCount()));
    co_await engine::EndOfFrame{};
    log.push_back("eof@" + std::to_string(engine::Time::frameCount()));
    co_await engine::WaitUntil([this] { return flag; });
    log.push_back("until@" + std::to_string(engine::Time::frameCount()));
  }
  engine::Sequence Inner() {
    log.push_back("inner-start");
    co_await engine::WaitSeconds{0.5f};
    log.push_back("inner-end");
  }
  engine::Sequence Outer() {
    co_await Inner();
    log.push_back("outer-after");
    co_await Inner();
    log.push_back("outer-done");
  }
  // A predicate that owns a shared_ptr, named as WaitUntil asks.
  engine::Sequence OwningWait(std::shared_ptr<int> gate) {
    auto open = [gate] { return *gate > 0; };
    co_await engine::WaitUntil(open);
    log.push_back("gate open, holders " + std::to_string(gate.use_count()));
  }
  engine::Sequence Guarded() {
    std::shared_ptr<int> keep = alive;
    co_await engine::WaitSeconds{100};
    log.push_back("never");
  }
  engine::Sequence StopsItself() {
    log.push_back("before");
    co_await engine::NextFrame{};
    StopSequence("self");
    log.push_back("after-stop-call");  // runs to the next wait, then ends
    co_await engine::NextFrame{};
    log.push_back("never");
  }
};
RICO_REGISTER(Sequencer)

class Scheduling : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    rt->SetAssetsDir(RICOSHOT_TEST_DATA_DIR "/core");
    Events().clear();
    seq = rt->CreateObject("s")->AddComponent<Sequencer>();
  }
  Sequencer* seq = nullptr;
};

TEST_F(Scheduling, GameAndRealWaitsUnderSlowMotionAndPause) {
  engine::Time::SetTimeScale(0.5f);
  seq->StartSequence("g", seq->GameWait(1.0f));
  seq->StartSequence("r", seq->RealWait(1.0f));
  Frames(130);
  // One real second is 60 frames; one game second at half speed is 120.
  EXPECT_EQ(seq->log, (std::vector<std::string>{"real@60", "game@120"}));

  seq->log.clear();
  engine::Time::SetTimeScale(0.0f);
  seq->StartSequence("g", seq->GameWait(0.1f));
  seq->StartSequence("r", seq->RealWait(0.1f));
  Frames(600);
  EXPECT_EQ(seq->log, (std::vector<std::string>{"real@136"}));  // game time is frozen
  EXPECT_TRUE(seq->IsSequenceRunning("g"));
}

TEST_F(Scheduling, FrameWaitsNestedSequencesAndSelfStop) {
  Frames(1);
  seq->StartSequence("frames", seq->Frames());
  EXPECT_EQ(seq->log, (std::vector<std::string>{"f0@1"}));  // runs at once up to its first wait
  Frames(1);
  EXPECT_EQ(seq->log, (std::vector<std::string>{"f0@1", "f1@2", "eof@2"}));
  Frames(3);
  seq->flag = true;
  Frames(1);
  EXPECT_EQ(seq->log.back(), "until@6");
  EXPECT_FALSE(seq->IsSequenceRunning("frames"));

  seq->log.clear();
  seq->StartSequence("outer", seq->Outer());
  Frames(70);
  EXPECT_EQ(seq->log, (std::vector<std::string>{"inner-start", "inner-end", "outer-after", "inner-start",
                                                "inner-end", "outer-done"}));

  seq->log.clear();
  auto gate = std::make_shared<int>(0);
  seq->StartSequence("gate", seq->OwningWait(gate));
  Frames(3);
  *gate = 1;
  Frames(1);
  // The test, the parameter and the predicate's capture: nothing freed twice or leaked.
  EXPECT_EQ(seq->log, (std::vector<std::string>{"gate open, holders 3"}));
  EXPECT_EQ(gate.use_count(), 1);

  seq->log.clear();
  seq->StartSequence("self", seq->StopsItself());
  Frames(5);
  EXPECT_EQ(seq->log, (std::vector<std::string>{"before", "after-stop-call"}));
}

TEST_F(Scheduling, DelayedCallsByNameRunOnceRepeatAndCancel) {
  auto* r = rt->CreateObject("r")->AddComponent<Recorder>();
  r->Invoke("Ping", 3.0f);
  EXPECT_TRUE(r->IsInvoking("Ping"));
  Frames(179);  // 2.983 s
  EXPECT_EQ(r->pings, 0);
  Frames(1);    // exactly 3 s: due this frame, not one late
  EXPECT_EQ(r->pings, 1);
  EXPECT_FALSE(r->IsInvoking("Ping"));

  r->InvokeRepeating("Ping", 0.5f, 0.5f);
  Frames(60);
  EXPECT_EQ(r->pings, 3);
  r->CancelInvoke("Ping");
  Frames(60);
  EXPECT_EQ(r->pings, 3);

  // A name the type does not declare is reported when due, once.
  testing_support::LogCapture logs;
  r->Invoke("NoSuchOp", 0);
  Frames(2);
  EXPECT_TRUE(logs.Contains("NoSuchOp"));
  EXPECT_EQ(logs.lines.size(), 1u);
}

TEST_F(Scheduling, DestroyDeactivateAndSceneLoadCancelWhatAComponentOwns) {
  auto* r = rt->CreateObject("r")->AddComponent<Recorder>();
  r->Invoke("Ping", 0.5f);
  r->StartSequence("Tick");
  seq->StartSequence("guarded", seq->Guarded());
  std::weak_ptr<int> watch = seq->alive;
  EXPECT_EQ(seq->alive.use_count(), 2);  // the sequence's local holds a copy
  rt->Destroy(&r->gameObject());
  Frames(1);
  EXPECT_EQ(rt->scheduler().delayedCount(), 0u);

  // Deactivation stops sequences; the coroutine frame (and its locals) is freed.
  seq->gameObject().SetActive(false);
  EXPECT_EQ(seq->alive.use_count(), 1);
  EXPECT_FALSE(seq->IsSequenceRunning("guarded"));
  EXPECT_FALSE(seq->StartSequence("g", seq->GameWait(1)));  // refused while inactive
  seq->gameObject().SetActive(true);

  ASSERT_FALSE(rt->LoadSceneNow("Second").has_value());
  auto* c = rt->FindFirst<Recorder>();
  c->Invoke("Ping", 0.1f);
  c->StartSequence("Tick");
  seq = nullptr;  // went with the scene
  rt->LoadScene("First");
  Frames(200);
  EXPECT_EQ(rt->scheduler().sequenceCount(), 0u);
  EXPECT_EQ(rt->scheduler().delayedCount(), 0u);
  for (auto& e : Events()) EXPECT_NE(e, "c.ping");
  for (auto& e : Events()) EXPECT_NE(e, "c.tick");
}

TEST_F(Scheduling, FreeDelayedActionsRunOnceAndCanBeKilled) {
  int ran = 0;
  engine::DelayedCall(0.1f, [&] { ++ran; });
  auto killed = engine::DelayedCall(0.1f, [&] { ran += 100; });
  EXPECT_TRUE(killed.Pending());
  killed.Kill();
  Frames(5);
  EXPECT_EQ(ran, 0);
  Frames(2);  // 0.1 s reached in frame 6
  EXPECT_EQ(ran, 1);
  Frames(20);
  EXPECT_EQ(ran, 1);
  // Chained: a call scheduled from a call waits its own delay.
  std::vector<double> at;
  engine::DelayedCall(0.1f, [&] {
    at.push_back(engine::Time::time());
    engine::DelayedCall(0.1f, [&] { at.push_back(engine::Time::time()); });
  });
  Frames(30);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[1] - at[0], 0.1, 1.0 / 60 + 1e-6);
}

}  // namespace

#include "engine/core/time.hpp"
#include "engine/scene/lifetime.hpp"

namespace {

TEST_F(Scheduling, ALifetimeRemovesItsObjectAfterItsSecondsOfGameTime) {
  engine::Object* fx = rt->CreateObject("Effect");
  fx->AddComponent<engine::Lifetime>()->seconds = 0.5f;
  engine::Ref<engine::Object> ref = fx;
  engine::Time::SetTimeScale(0.5f);  // slow motion stretches it
  Frames(59, 1.0 / 60);
  EXPECT_TRUE(ref) << "0.49 s of game time";
  Frames(3, 1.0 / 60);
  EXPECT_FALSE(ref);
  engine::Time::SetTimeScale(1);
}

}  // namespace
