// Hinges with limits switched at run time, fixed joints letting go, and the chains of
// bodies that joints tie together.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/core/project_settings.hpp"
#include "engine/physics/fixed_joint.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"
#include "physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsTest;
using testing_support::LogCapture;

namespace {

// Swings, holds and releases jointed bodies and checks where they end up; the last test covers
// gravity settings instead. Bar builds the hinge that the swing tests share and leaves its object
// in bar, so it has to be called before bar is used. A joint without a connected body ties its
// object to the world, and connecting, disabling or destroying changes that between steps. The
// chain test asks which bodies are tied together without stepping at all.
class Joints : public PhysicsTest {
 protected:
  // A bar from x 0 to 2 hinged to the world at the origin; gravity swings it clockwise.
  HingeJoint* Bar(JointAngleLimits limits, bool useLimits) {
    bar = Box("Bar", {1, 0}, {2, 0.2f});
    auto* h = bar->AddComponent<HingeJoint>();
    // The bar's centre is at x 1 and its half length is 1, so this local point lies at the world
    // origin.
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
  // The centre is 1 unit from the anchor along the bar; taking away the unit vector at -30
  // degrees, (0.87, -0.5), has to leave the origin.
  Vec2 pivot = BodyOf(bar)->position() - Vec2{std::cos(-30 * kDeg2Rad), std::sin(-30 * kDeg2Rad)};
  EXPECT_NEAR(pivot.Magnitude(), 0, 0.02f) << "turns about the anchor";

  h->SetLimits({-60, 10});
  Steps(200);
  EXPECT_NEAR(h->jointAngle(), -60, 1.0f);

  // From -60 the bar is pulled towards -90 and swings on past it, so the check is a one-sided
  // bound.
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
  // The post rose 1 unit in 0.5 s. Hinged to a still point, a bar that started level at 0 could
  // not lift its centre above 0.
  EXPECT_GT(Pos(bar).y, 0.3f);
  BodyOf(post)->SetVelocity({});

  h->SetConnectedBody(nullptr);  // now held at the anchor's place in the world
  EXPECT_TRUE(h->isActive());
  float y = Pos(post).y;
  Steps(50);
  // Whatever the swing, the centre stays half a bar, 1 unit, from the anchor.
  EXPECT_NEAR((BodyOf(bar)->position() - Vec2{0, y}).Magnitude(), 1, 0.05f);

  // Both speeds are cleared so that the fall starts from rest, as the formula below assumes: 0.5 *
  // 9.81 * 0.25 = 1.23 units in 50 steps.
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

  // Switched off before the hook goes, so this part shows the switch at work; the second hook
  // below is removed with its joint still on.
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

namespace {

// What a body is tied to, for code that must move a jointed whole: the chain through
// holding joints in either direction, and whether the world holds any of it.
TEST_F(Joints, JointedBodiesFollowHoldingJointsAndTellWhatTheWorldHolds) {
  Object* a = Box("A", {0, 5}, {0.2f, 0.2f});
  Object* b = Box("B", {1, 5}, {0.2f, 0.2f});
  Object* c = Box("C", {2, 5}, {0.2f, 0.2f});
  Object* loner = Box("Loner", {5, 5}, {0.2f, 0.2f});
  b->AddComponent<HingeJoint>()->SetConnectedBody(BodyOf(a));
  auto* bc = c->AddComponent<FixedJoint>();
  bc->SetConnectedBody(BodyOf(b));
  // A set drops order and repeats, so the place of the first body has its own check on front().
  auto names = [](const std::vector<PhysicsBody*>& bodies) {
    std::set<std::string> n;
    for (PhysicsBody* p : bodies) n.insert(p->gameObject().name());
    return n;
  };
  // Starts true, so the call has to write false for the check to pass.
  bool anchored = true;
  const auto fromC = Physics::JointedBodies(*BodyOf(c), &anchored);
  ASSERT_FALSE(fromC.empty());
  EXPECT_EQ(fromC.front(), BodyOf(c)) << "the body itself first";
  EXPECT_EQ(names(fromC), (std::set<std::string>{"A", "B", "C"})) << "both ways along the chain";
  EXPECT_FALSE(anchored);
  EXPECT_EQ(names(Physics::JointedBodies(*BodyOf(loner), &anchored)), (std::set<std::string>{"Loner"}));

  struct Case { const char* what; std::function<void()> hold, release; };
  // Filled in by the second case's hold, which captures it by reference.
  Object* post = nullptr;
  const Case cases[] = {
      {"a hinge to a fixed point", [&] { loner->AddComponent<HingeJoint>(); },
       [&] { loner->GetComponent<HingeJoint>()->SetEnabled(false); }},
      {"a joint to a static body",
       [&] {
         post = Box("Post", {5, 6}, {0.2f, 0.2f}, BodyType::Static);
         loner->AddComponent<FixedJoint>()->SetConnectedBody(BodyOf(post));
       },
       [&] { loner->GetComponent<FixedJoint>()->SetEnabled(false); }},
      {"a frozen position", [&] { BodyOf(loner)->SetConstraints(Constraints::FreezePosition); },
       [&] { BodyOf(loner)->SetConstraints(Constraints::None); }},
  };
  // Held at the far end of the chain: the whole chain counts as held.
  b->AddComponent<FixedJoint>()->SetConnectedBody(BodyOf(loner));
  // Each release undoes its hold before the next case begins, so one cause at a time holds the
  // chain.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.hold();
    // The search starts at A, two joints away from the held loner. In the second case the static
    // post does the holding but is not listed.
    EXPECT_EQ(names(Physics::JointedBodies(*BodyOf(a), &anchored)), (std::set<std::string>{"A", "B", "C", "Loner"}));
    EXPECT_TRUE(anchored);
    k.release();
    Physics::JointedBodies(*BodyOf(a), &anchored);
    EXPECT_FALSE(anchored) << "a joint switched off holds nothing";
  }
  // A joint switched off splits the chain.
  bc->SetEnabled(false);
  // C has no other joint, so it is left alone. The answer about the world is optional and not
  // asked for here.
  EXPECT_EQ(names(Physics::JointedBodies(*BodyOf(c))), (std::set<std::string>{"C"}));
}

TEST(PhysicsSettings, TheConfiguredGravityOutlastsChangesByCode) {
  engine::Runtime rt;
  rt.project().LoadFromJson(nlohmann::json::parse(R"({"physics": {"gravity": [1, -4]}})"), "test settings");
  auto& w = rt.GetSystem<PhysicsWorld>();
  EXPECT_EQ(w.gravity(), (Vec2{1, -4}));
  // gravity() follows this call, while configuredGravity() keeps the loaded value.
  w.SetGravity({0, 9});
  EXPECT_EQ(w.gravity(), (Vec2{0, 9}));
  EXPECT_EQ(w.configuredGravity(), (Vec2{1, -4}));
  LogCapture log;
  rt.project().LoadFromJson(nlohmann::json::parse(R"({"physics": {"gravity": ["x", 2]}})"), "bad settings");
  // Called by hand so that the world takes up the settings just loaded.
  w.ProjectChanged();
  EXPECT_EQ(w.configuredGravity(), (Vec2{0, -9.81f})) << "a broken entry gives the default";
}

}  // namespace
