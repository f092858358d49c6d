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

// Each ticker writes its number into one shared log from its sequence (every frame)
// and its repeating delayed call (number + 100), and can remove another ticker from
// inside its own sequence.
class Ticker : public engine::Behaviour {
  RICO_COMPONENT(Ticker, engine::Behaviour)
 public:
  int id = 0;
  std::shared_ptr<std::vector<int>> log;
  std::shared_ptr<int> alive = std::make_shared<int>(0);  // watches the frame's locals
  engine::Ref<Ticker> victim;  // removed now, from this ticker's sequence

  engine::Sequence Tick() {
    std::shared_ptr<int> keep = alive;
    for (;;) {
      co_await engine::NextFrame{};
      log->push_back(id);
      if (Ticker* v = victim.get()) {
        victim = nullptr;
        engine::Runtime::Current().DestroyImmediate(&v->gameObject());
      }
    }
  }
  void Ping() { log->push_back(id + 100); }
  static void Describe(engine::TypeBuilder<Ticker>& t) { t.Op("Ping", &Ticker::Ping); }
};
RICO_REGISTER(Ticker)

// Every component's entries are kept with it; whatever way a component goes, exactly its
// own sequences and delayed calls end (frames freed at once), and the rest run on in
// the order they started.
TEST_F(Scheduling, RemovingComponentsEndsExactlyTheirSequencesAndCalls) {
  enum class How { ObjectAtFrameEnd, ComponentAtFrameEnd, ObjectNow, FromAnotherSequence };
  // Eight tickers, two to an object (object k holds 2k and 2k+1), started in turn so that
  // each one's entries lie between the others'.
  const struct {
    const char* name;
    How how;
    std::vector<int> gone, stay;
    std::vector<int> ticksInRemovalFrame;
  } cases[] = {
      // Marked, not yet gone: the frame of the removal still runs everyone's sequence.
      {"objects 0 and 3 at the end of the frame", How::ObjectAtFrameEnd, {0, 1, 6, 7}, {2, 3, 4, 5},
       {0, 1, 2, 3, 4, 5, 6, 7}},
      {"tickers 0, 3, 4 and 7 at the end of the frame", How::ComponentAtFrameEnd, {0, 3, 4, 7}, {1, 2, 5, 6},
       {0, 1, 2, 3, 4, 5, 6, 7}},
      {"objects 0 and 3 at once", How::ObjectNow, {0, 1, 6, 7}, {2, 3, 4, 5}, {2, 3, 4, 5}},
      // Ticker 3's sequence removes object 3 in the middle of the pass, before 6 and 7 run.
      {"object 0 at once, object 3 from ticker 3's sequence", How::FromAnotherSequence, {0, 1, 6, 7},
       {2, 3, 4, 5}, {2, 3, 4, 5}},
  };
  constexpr int kTickers = 8;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto log = std::make_shared<std::vector<int>>();
    std::vector<Ticker*> t;
    for (int i = 0; i < kTickers; ++i) {
      engine::Object* o = i % 2 == 0 ? rt->CreateObject("t" + std::to_string(i)) : &t.back()->gameObject();
      t.push_back(o->AddComponent<Ticker>());
      t.back()->id = i;
      t.back()->log = log;
    }
    for (Ticker* x : t) x->StartSequence("tick", x->Tick());
    for (Ticker* x : t) x->InvokeRepeating("Ping", 0.05f, 0.05f);
    ASSERT_EQ(rt->scheduler().sequenceCount(), static_cast<size_t>(kTickers));
    std::vector<std::weak_ptr<int>> frames;
    std::vector<engine::Ref<Ticker>> refs;
    for (Ticker* x : t) {
      frames.push_back(x->alive);
      refs.emplace_back(x);
    }
    Frames(1);
    log->clear();
    switch (c.how) {
      case How::ObjectAtFrameEnd:
        rt->Destroy(&t[0]->gameObject());
        rt->Destroy(&t[6]->gameObject());
        break;
      case How::ComponentAtFrameEnd:
        for (int i : c.gone) rt->Destroy(t[i]);
        break;
      case How::ObjectNow:
        rt->DestroyImmediate(&t[0]->gameObject());
        rt->DestroyImmediate(&t[6]->gameObject());
        break;
      case How::FromAnotherSequence:
        t[3]->victim = t[6];
        rt->DestroyImmediate(&t[0]->gameObject());
        break;
    }
    Frames(1);
    std::vector<int> ticks;
    for (int x : *log)
      if (x < 100) ticks.push_back(x);
    EXPECT_EQ(ticks, c.ticksInRemovalFrame);
    for (int i : c.gone) {
      EXPECT_FALSE(refs[i]) << "ticker " << i;
      EXPECT_TRUE(frames[i].expired()) << "ticker " << i << "'s frame outlived it";
    }
    for (int i : c.stay) EXPECT_EQ(refs[i]->alive.use_count(), 2) << "ticker " << i << ": its frame's copy";
    EXPECT_EQ(rt->scheduler().sequenceCount(), c.stay.size());
    EXPECT_EQ(rt->scheduler().delayedCount(), c.stay.size());

    log->clear();
    Frames(30);
    std::vector<int> everyFrame;
    for (int f = 0; f < 30; ++f)
      for (int i : c.stay) everyFrame.push_back(i);
    ticks.clear();
    std::vector<int> pings(kTickers, 0);
    for (int x : *log) {
      if (x < 100) ticks.push_back(x);
      else ++pings[x - 100];
    }
    EXPECT_EQ(ticks, everyFrame);
    for (int i : c.gone) EXPECT_EQ(pings[i], 0) << "ticker " << i;
    for (int i : c.stay) EXPECT_EQ(pings[i], pings[c.stay[0]]) << "ticker " << i;
    EXPECT_GT(pings[c.stay[0]], 5);

    // Stopping and cancelling by name reach one component only.
    const std::vector<int>& s = c.stay;
    refs[s[0]]->StopSequence("tick");
    refs[s[1]]->CancelInvoke("Ping");
    EXPECT_FALSE(refs[s[0]]->IsSequenceRunning("tick"));
    EXPECT_TRUE(refs[s[0]]->IsInvoking("Ping"));
    EXPECT_TRUE(refs[s[1]]->IsSequenceRunning("tick"));
    EXPECT_FALSE(refs[s[1]]->IsInvoking("Ping"));
    EXPECT_EQ(refs[s[0]]->alive.use_count(), 1);  // the frame went at once
    for (size_t k = 2; k < s.size(); ++k) {
      EXPECT_TRUE(refs[s[k]]->IsSequenceRunning("tick"));
      EXPECT_TRUE(refs[s[k]]->IsInvoking("Ping"));
    }
    for (int i : s)
      if (refs[i]) rt->DestroyImmediate(&refs[i]->gameObject());
    EXPECT_EQ(rt->scheduler().sequenceCount(), 0u);
    EXPECT_EQ(rt->scheduler().delayedCount(), 0u);
  }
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
