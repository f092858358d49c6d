// The camera follow over fixed physics steps on the real physics world: exact x, damped
// y, the lead and its return, the catch-up of a far camera, the zoom rules with and
// without a level, and the centring once the level is won or lost.

#include "game/view/camera2d_follow.hpp"

#include <cmath>

#include "engine/core/time.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/camera.hpp"
#include "game/level/level_manager.hpp"
#include "game_fixture.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::Camera2DFollow;
using game::LevelManager;

class FollowTest : public game_testing::GameTest {
 protected:
  // The test level's controller (its content holds an enemy, so it stays active).
  void StartLevel() {
    auto err = rt->LoadSceneNow(game_testing::TestAssets() + "/cameras/follow_level.json");
    ASSERT_FALSE(err) << *err;
  }
  // A kinematic target and an orthographic camera that follows it; the first frame
  // runs the follow's start.
  void MakeRig(Vec3 targetAt, Vec2 velocity = {}, bool zoomOn = false, bool withBody = true) {
    engine::Object* t = rt->CreateObject("Target");
    t->transform().SetPosition(targetAt);
    body = t->AddComponent<engine::PhysicsBody>();
    body->SetKinematic(true);
    body->SetVelocity(velocity);
    engine::Object* c = rt->CreateObject("Camera");
    c->transform().SetPosition({0, 0, -10});
    cam = c->AddComponent<engine::Camera>();
    follow = c->AddComponent<Camera2DFollow>();
    follow->zoomOn = zoomOn;
    follow->target = t;
    if (withBody) follow->targetBody = body;
    target = t;
  }
  // Runs frames until n more physics steps have run (at most one per frame).
  void Steps(int n) {
    long long goal = rt->time().stepCount + n;
    while (rt->time().stepCount < goal) rt->Frame(0.005);
  }
  Vec3 CamPos() const { return cam->transform().position(); }
  Vec3 TargetPos() const { return target->transform().position(); }

  engine::Object* target = nullptr;
  engine::PhysicsBody* body = nullptr;
  engine::Camera* cam = nullptr;
  Camera2DFollow* follow = nullptr;
};

TEST_F(FollowTest, XIsExactWhileYAndDepthAreDampedTowardTheTarget) {
  MakeRig({2, 3, 0});
  float lastY = CamPos().y;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    Vec3 p = CamPos();
    ASSERT_FLOAT_EQ(p.x, 3) << "target x + offset x at step " << i;
    ASSERT_GE(p.y, lastY) << "y never swings back, step " << i;
    ASSERT_LE(p.y, 3) << "y never passes the goal, step " << i;
    ASSERT_NEAR(p.z, -10, 1e-5) << "the depth kept from the start";
    lastY = p.y;
  }
  EXPECT_GT(CamPos().y, 2.9f) << "a 0.2 s smoothing is all but there after 1 s";
}

TEST_F(FollowTest, SmoothingIsTheCriticallyDampedStep) {
  // One step from rest, 1 unit away, T = 0.2 s, dt = 0.01 s: x = 0.1,
  // e = 1 / (1 + 0.1 + 0.0048 + 0.000235), temp = 10 * 0.01 * -1.
  Vec3 v{};
  Vec3 r = Camera2DFollow::SmoothDamp({0, 0, 0}, {0, 1, 0}, v, 0.2f, 0.01f);
  float e = 1 / (1 + 0.1f + 0.0048f + 0.000235f);
  EXPECT_NEAR(r.y, 1 + (-1 - 0.1f) * e, 1e-6);
  EXPECT_NEAR(v.y, (0 + 10 * 0.1f) * e, 1e-5);
  // A step long enough to pass the goal stops on it with no velocity left.
  v = {50, 0, 0};
  r = Camera2DFollow::SmoothDamp({0, 0, 0}, {1, 0, 0}, v, 0.2f, 0.5f);
  EXPECT_EQ(r, Vec3(1, 0, 0));
  EXPECT_EQ(v, Vec3());
}

TEST_F(FollowTest, CameraRisesAheadOfFastUpwardMotion) {
  MakeRig({0, 0, 0}, {0, 3});
  Steps(300);
  // Goal 0.55 * 3 above the target; a ramp is followed with a lag of speed x smoothing
  // time, 3 * 0.2. The follow reads the target before the world moves it a step on.
  float above = CamPos().y - (TargetPos().y - 0.03f);
  EXPECT_NEAR(above, 0.55f * 3 - 3 * 0.2f, 0.05f);
  EXPECT_EQ(follow->offset, Vec3(1, 0, 0)) << "without a level the offset stays";
}

TEST_F(FollowTest, LeadStartsFromTheStartOffsetAndReturnsAtItsSpeed) {
  MakeRig({0, 0, 0});
  follow->lookAheadFactor = 2;
  follow->lookAheadReturnSpeed = 1;
  Steps(1);
  // The start recorded target + offset (1, 0, 0): dx = -1 on the first step.
  EXPECT_EQ(follow->m_LookAheadPos, Vec3(-2, 0, 0));
  Steps(50);
  EXPECT_NEAR(follow->m_LookAheadPos.x, -1.5f, 1e-4);
  Steps(160);
  EXPECT_EQ(follow->m_LookAheadPos, Vec3()) << "and stays at 0, not beyond";

  // Faster than 0.2 units per step to the right: a lead of +factor.
  body->SetVelocity({30, 0});
  Steps(3);
  EXPECT_EQ(follow->m_LookAheadPos, Vec3(2, 0, 0));
  // Below the threshold it returns again.
  body->SetVelocity({10, 0});
  Steps(100);
  EXPECT_NEAR(follow->m_LookAheadPos.x, 1, 0.02f);
}

TEST_F(FollowTest, FarCameraCatchesUpAlmostAtOnce) {
  MakeRig({0, 0, 0});
  Steps(100);
  ASSERT_FLOAT_EQ(follow->damping, 0.2f);

  body->SetPosition({0, 40});
  Steps(1);
  EXPECT_FLOAT_EQ(follow->damping, 0.01f);
  EXPECT_GT(CamPos().y, 20) << "a 0.2 s smoothing would move it under one unit";
  Steps(1);
  EXPECT_FLOAT_EQ(follow->damping, 0.01f) << "still more than 15 units behind";
  Steps(1);
  EXPECT_FLOAT_EQ(follow->damping, 0.2f) << "back within 15 units";
  EXPECT_GT(CamPos().y, 35);

  // A jump under 15 units keeps the scene's smoothing.
  body->SetPosition({0, 50});
  Steps(1);
  EXPECT_FLOAT_EQ(follow->damping, 0.2f);
  EXPECT_LT(CamPos().y, 45);
}

struct ZoomCase {
  const char* name;
  bool level;     // a level controller in the scene
  bool finished;  // ... and the level already won
  Vec2 velocity;
  float expected;
};

void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

class ZoomTest : public FollowTest, public testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomTest, ViewHalfHeightFollowsTheRule) {
  const ZoomCase& c = GetParam();
  if (c.level) StartLevel();
  MakeRig({0, 0, 0}, c.velocity, true);
  Steps(1);
  if (c.finished) LevelManager::Instance()->SetCompleted(true);
  // 1.2 per second: after 6 s less than 0.1 % of the start difference is left.
  Steps(600);
  EXPECT_NEAR(cam->orthographicSize, c.expected, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomTest,
    testing::Values(ZoomCase{"RightFastClampsToMax", false, false, {6, 0}, 5.2f},
                    ZoomCase{"RightSlowIsItsSpeed", false, false, {3.5f, 0}, 3.5f},
                    ZoomCase{"LeftClampsToMin", false, false, {-6, 0}, 2.5f},
                    ZoomCase{"LeftRisingDuringPlayUsesFullSpeed", true, false, {-3, 4}, 5},
                    ZoomCase{"LeftRisingWithoutLevelUsesX", false, false, {-3, 4}, 2.5f},
                    ZoomCase{"LeftRisingAfterTheWinUsesX", true, true, {-3, 4}, 2.5f},
                    ZoomCase{"RisingSlowlyUsesX", true, false, {-3, 1.5f}, 2.5f}),
    [](const testing::TestParamInfo<ZoomCase>& i) { return std::string(i.param.name); });

TEST_F(FollowTest, WithZoomOffTheViewHoldsMaxOrthoSize) {
  StartLevel();
  MakeRig({0, 0, 0}, {-4, 5});
  cam->orthographicSize = 1;
  for (Vec2 v : {Vec2{-4, 5}, Vec2{8, 0}, Vec2{0, 0}}) {
    body->SetVelocity(v);
    for (int i = 0; i < 30; ++i) {
      Steps(1);
      ASSERT_FLOAT_EQ(cam->orthographicSize, 5.2f);
    }
  }
}

TEST_F(FollowTest, WithoutBodyTheCameraFollowsAtItsDepthAndZoomsIn) {
  MakeRig({3, 2, 0}, {}, true, false);
  follow->offset = {1, 0.5f, 0};
  Steps(600);
  EXPECT_NEAR(cam->orthographicSize, 2.5f, 0.01f);
  // No velocity to lead with; the offset is not scaled (min / min).
  Vec3 t = TargetPos();
  EXPECT_FLOAT_EQ(CamPos().x, t.x + 1);
  EXPECT_NEAR(CamPos().y, t.y + 0.5f, 1e-3);
  EXPECT_NEAR(CamPos().z, -10, 1e-5) << "stays off the play plane";
  EXPECT_FLOAT_EQ(follow->damping, 0.2f);
}

class LevelEndTest : public FollowTest, public testing::WithParamInterface<bool> {};

TEST_P(LevelEndTest, CameraCentresOnTheTargetAndKeepsItsDepthOffset) {
  StartLevel();
  MakeRig({2, 0, 0});
  follow->offset = {1, 0.5f, 0.25f};
  Steps(50);
  ASSERT_FLOAT_EQ(CamPos().x, 3);
  ASSERT_EQ(follow->offset, Vec3(1, 0.5f, 0.25f));

  LevelManager* lm = LevelManager::Instance();
  ASSERT_NE(lm, nullptr);
  if (GetParam()) lm->SetCompleted(true);
  else lm->SetGameOver(true);
  Steps(1);
  EXPECT_EQ(follow->offset, Vec3(0, 0, 0.25f));
  EXPECT_FLOAT_EQ(CamPos().x, 2);
}

INSTANTIATE_TEST_SUITE_P(WonOrLost, LevelEndTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "Won" : "Lost");
                         });

TEST_F(FollowTest, MissingOrRemovedTargetLeavesTheCameraPut) {
  {
    testing_support::LogCapture log;
    engine::Object* c = rt->CreateObject("Lonely Camera");
    c->transform().SetPosition({1, 2, -10});
    auto* f = c->AddComponent<Camera2DFollow>();
    Steps(20);
    EXPECT_TRUE(log.Contains("Camera2DFollow has no target"));
    EXPECT_TRUE(log.Contains("has no Camera"));
    EXPECT_EQ(f->transform().position(), Vec3(1, 2, -10));
  }
  MakeRig({2, 3, 0});
  Steps(20);
  Vec3 before = CamPos();
  rt->Destroy(target);
  Steps(20);
  EXPECT_EQ(CamPos(), before);
}

TEST_F(FollowTest, ZeroMinOrthoSizeIsReportedAndKeepsTheCameraFinite) {
  testing_support::LogCapture log;
  MakeRig({2, 3, 0}, {1, 0}, true);
  follow->minOrthoSize = 0;
  Steps(100);
  EXPECT_TRUE(log.Contains("minOrthoSize"));
  Vec3 p = CamPos();
  EXPECT_TRUE(std::isfinite(p.y) && std::isfinite(p.z)) << p.y << ", " << p.z;
  EXPECT_NEAR(p.z, -10, 1e-3);
}

TEST_F(FollowTest, CameraLeavesItsRigAndKeepsItsWorldPlacement) {
  engine::Object* rig = rt->CreateObject("Rig");
  rig->transform().SetPosition({5, 5, 0});
  MakeRig({5, 5, 0});
  cam->transform().SetParent(&rig->transform(), false);  // world (5, 5, -10)
  Steps(1);
  EXPECT_EQ(cam->transform().parent(), nullptr);
  EXPECT_FLOAT_EQ(follow->m_OffsetZ, -10);
  // At its goal already: a camera that lost its world placement would start at y = 0.
  EXPECT_NEAR(CamPos().y, 5, 1e-5);
  EXPECT_NEAR(CamPos().z, -10, 1e-5);
}

}  // namespace
