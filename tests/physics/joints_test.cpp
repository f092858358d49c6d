// Hinges with limits switched at run time, fixed joints letting go.

#include <gtest/gtest.h>

#include "engine/physics/fixed_joint.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsTest;
using testing_support::LogCapture;

namespace {

class Joints : public PhysicsTest {
 protected:
  // A bar from x 0 to 2 hinged to the world at the origin; gravity swings it clockwise.
  HingeJoint* Bar(JointAngleLimits limits, bool useLimits) {
    bar = Box("Bar", {1, 0}, {2, 0.2f});
    auto* h = bar->AddComponent<HingeJoint>();
    h->SetAnchor({-1, 0});
    h->SetLimits(limits);
    h->SetUseLimits(useLimits);
    return h;
  }
  Object* bar = nullptr;
};

TEST_F(Joints, HingeLimitsHoldAndCanBeChangedOrReleased) {
  HingeJoint* h = Bar({-30, 10}, true);
  Steps(200);
  EXPECT_NEAR(h->jointAngle(), -30, 1.0f);
  EXPECT_NEAR(BodyOf(bar)->rotation(), -30, 1.0f);
  Vec2 pivot = BodyOf(bar)->position() - Vec2{std::cos(-30 * kDeg2Rad), std::sin(-30 * kDeg2Rad)};
  EXPECT_NEAR(pivot.Magnitude(), 0, 0.02f) << "turns about the anchor";

  h->SetLimits({-60, 10});
  Steps(200);
  EXPECT_NEAR(h->jointAngle(), -60, 1.0f);

  h->SetUseLimits(false);
  Steps(100);
  EXPECT_LT(h->jointAngle(), -75) << "free to hang";

  LogCapture log;
  h->SetLimits({20, -20});
  EXPECT_TRUE(log.Contains("swapped"));
  EXPECT_FLOAT_EQ(h->limits().min, -20);
}

TEST_F(Joints, HingeToABodyThenToTheWorldThenOff) {
  Object* post = Box("Post", {0, 0}, {0.2f, 0.2f}, BodyType::Kinematic);
  post->GetComponent<BoxShape>()->SetTrigger(true);  // out of the bar's way
  HingeJoint* h = Bar({0, 0}, false);
  h->SetConnectedBody(BodyOf(post));
  EXPECT_EQ(h->connectedBody(), BodyOf(post));
  Steps(50);
  // Carried by the moving post.
  BodyOf(post)->SetVelocity({0, 2});
  Steps(50);
  EXPECT_GT(Pos(bar).y, 0.3f);
  BodyOf(post)->SetVelocity({});

  h->SetConnectedBody(nullptr);  // now held at the anchor's place in the world
  EXPECT_TRUE(h->isActive());
  float y = Pos(post).y;
  Steps(50);
  EXPECT_NEAR((BodyOf(bar)->position() - Vec2{0, y}).Magnitude(), 1, 0.05f);

  BodyOf(bar)->SetVelocity({});
  BodyOf(bar)->SetAngularVelocity(0);
  h->SetEnabled(false);
  EXPECT_FALSE(h->isActive());
  float released = Pos(bar).y;
  Steps(50);
  EXPECT_NEAR(Pos(bar).y, released - 0.5f * 9.81f * 0.25f, 0.05f) << "falls freely";
}

TEST_F(Joints, FixedJointHoldsUntilDisabledOrItsBodyGoes) {
  Object* hook = Box("Hook", {0, 0}, {0.5f, 0.5f}, BodyType::Static);
  Object* held = Box("Held", {0, -1}, {0.5f, 0.5f});
  auto* fj = held->AddComponent<FixedJoint>();
  fj->SetConnectedBody(BodyOf(hook));
  Object* pinned = Box("Pinned", {3, 0}, {0.5f, 0.5f});
  auto* toWorld = pinned->AddComponent<FixedJoint>();
  Steps(60);
  EXPECT_NEAR(Pos(held).y, -1, 0.01f);
  EXPECT_NEAR(Pos(pinned).y, 0, 0.01f);

  fj->SetEnabled(false);
  rt->Destroy(hook);
  Steps(60);
  EXPECT_LT(Pos(held).y, -2);
  EXPECT_NEAR(Pos(pinned).y, 0, 0.01f) << "tied to the world, not to the hook";

  // A connected body that is removed lets its joint go.
  Object* hook2 = Box("Hook2", {6, 0}, {0.5f, 0.5f}, BodyType::Static);
  Object* held2 = Box("Held2", {6, -1}, {0.5f, 0.5f});
  auto* fj2 = held2->AddComponent<FixedJoint>();
  fj2->SetConnectedBody(BodyOf(hook2));
  Steps(10);
  rt->Destroy(hook2);
  Steps(60);
  EXPECT_FALSE(fj2->isActive());
  EXPECT_LT(Pos(held2).y, -2);
  (void)toWorld;
}

}  // namespace
