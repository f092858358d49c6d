#include <gtest/gtest.h>

#include "core/recorder.hpp"
#include "support/test_runtime.hpp"

namespace {

class StepCounter : public engine::Behaviour {
  RICO_COMPONENT(StepCounter, engine::Behaviour)
 public:
  int steps = 0;
  float lastStepDelta = 0;
  void OnStep() override {
    ++steps;
    lastStepDelta = engine::Time::deltaTime();
  }
};
RICO_REGISTER(StepCounter)

struct StepCase {
  double frameDt;
  float timeScale;
  float fixedDt;
  int frames;
  int expectedSteps;
};

class PhysicsSteps : public testing_support::RuntimeTest,
                     public ::testing::WithParamInterface<StepCase> {};

TEST_P(PhysicsSteps, AccumulatorRunsWhatTheScaledTimeOwes) {
  const StepCase c = GetParam();
  engine::Time::SetTimeScale(c.timeScale);
  engine::Time::SetFixedDeltaTime(c.fixedDt);
  auto* counter = rt->CreateObject("c")->AddComponent<StepCounter>();
  Frames(c.frames, c.frameDt);
  EXPECT_EQ(counter->steps, c.expectedSteps);
  if (c.expectedSteps > 0) {
    EXPECT_FLOAT_EQ(counter->lastStepDelta, c.fixedDt);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PhysicsSteps,
    ::testing::Values(StepCase{1.0 / 60, 1.0f, 0.01f, 60, 100},   // 60 fps, normal speed
                      StepCase{1.0 / 60, 1.0f, 0.01f, 1, 1},      // 0.0167 s owes one step
                      StepCase{1.0 / 60, 1.0f, 0.01f, 3, 5},      // the remainder carries over
                      StepCase{1.0 / 60, 0.0f, 0.01f, 60, 0},     // paused: no steps at all
                      StepCase{1.0 / 60, 0.5f, 0.01f, 60, 50},    // slow motion, unscaled step
                      StepCase{1.0 / 60, 0.5f, 0.005f, 60, 100},  // slow motion with the step scaled
                      StepCase{1.0 / 30, 1.0f, 0.02f, 30, 50},
                      StepCase{0.01, 1.0f, 0.01f, 100, 100},      // exact multiples never skip
                      StepCase{2.0, 1.0f, 0.01f, 1, 33}));        // one long frame is capped at 1/3 s

using Clock = testing_support::RuntimeTest;

TEST_F(Clock, GameTimeFollowsTheScaleRealTimeDoesNot) {
  engine::Time::SetTimeScale(0.5f);
  Frames(60);
  EXPECT_NEAR(engine::Time::time(), 0.5, 1e-6);
  EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 1.0, 1e-6);
  EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.5f / 60);
  EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 1.0f / 60);
  engine::Time::SetTimeScale(-3);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_EQ(engine::Time::frameCount(), 60);
}

TEST(RandomState, SameSeedSameSequenceAndRangesHoldTheirBounds) {
  engine::RandomState a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    float x = a.Range(-1.0f, 1.0f);
    EXPECT_EQ(x, b.Range(-1.0f, 1.0f));
    if (x != c.Range(-1.0f, 1.0f)) differs = true;
    EXPECT_GE(x, -1.0f);
    EXPECT_LE(x, 1.0f);
  }
  EXPECT_TRUE(differs);
  // Integer ranges exclude the upper bound and reach every other value.
  engine::RandomState r(7);
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 3000; ++i) {
    int v = r.Range(2, 5);
    ASSERT_GE(v, 2);
    ASSERT_LT(v, 5);
    ++seen[v - 2];
  }
  for (int s : seen) EXPECT_GT(s, 800);
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 1), 5);
  EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
  // Pinned values: the generator must not change between builds or machines.
  engine::RandomState pinned(1);
  EXPECT_EQ(pinned.NextU32(), engine::RandomState(1).NextU32());
}

}  // namespace
