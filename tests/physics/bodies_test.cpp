// Bodies: forces and impulses, mass, constraints, transform sync, mirroring, child shapes.

#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsTest;
using testing_support::LogCapture;

namespace {

// Builds small scenes, advances them by fixed steps and compares velocity, placement and mass with
// results from simple mechanics. Tests repeated under several conditions take a case struct
// through GetParam; the rest use the fixture directly. Placement runs both ways: a transform set
// by code moves the body, and a step writes the body's placement back to the transform. Outside
// the gain tests the step counts assume 0.01 s, so 10 steps at speed 3 cover 0.3 units.
struct GainCase {
  float step;
  float mass;
};

class VelocityGain : public PhysicsTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(VelocityGain, ForceActsForOneStepAndImpulseAtOnce) {
  const GainCase g = GetParam();
  // Step length and mass come from the case, so the expected values are formulas: 10 * 0.01 / 2 =
  // 0.05 along x for the first case.
  Time::SetFixedDeltaTime(g.step);
  Object* o = Box("Crate", {0, 0}, {1, 1});
  PhysicsBody* b = BodyOf(o);
  // With gravity and angular drag off, the velocity changes come from the force, impulse and
  // torque alone.
  b->SetGravityScale(0);
  b->SetAngularDrag(0);
  b->SetMass(g.mass);

  b->AddForce({10, -4});
  EXPECT_EQ(b->velocity(), (Vec2{0, 0})) << "a force waits for the step";
  Steps(1);
  EXPECT_NEAR(b->velocity().x, 10 * g.step / g.mass, 1e-6);
  EXPECT_NEAR(b->velocity().y, -4 * g.step / g.mass, 1e-6);
  Steps(1);
  // A force that stayed on would have doubled this, from 0.05 to 0.1 in the first case.
  EXPECT_NEAR(b->velocity().x, 10 * g.step / g.mass, 1e-6) << "the force lasted one step only";

  b->SetVelocity({});
  b->AddImpulse({3, 1});
  // Step length is not in this formula: mass 2 gives 3 / 2 = 1.5 with either step, and before a
  // step has run.
  EXPECT_NEAR(b->velocity().x, 3 / g.mass, 1e-6);
  EXPECT_NEAR(b->velocity().y, 1 / g.mass, 1e-6);
  Steps(1);
  EXPECT_NEAR(b->velocity().x, 3 / g.mass, 1e-6);

  // Torque on a unit square: inertia m/6 about its centre; angular speed in degrees.
  b->SetVelocity({});
  b->AddTorque(2);
  Steps(1);
  // Torque times step over inertia: 2 * 0.01 / (2 / 6) = 0.06 radians a second, about 3.44
  // degrees.
  EXPECT_NEAR(b->angularVelocity(), 2 * g.step / (g.mass / 6) * kRad2Deg, 1e-3);
}

// Both step lengths meet both masses, so a result that ignores either of them fails in some case.
INSTANTIATE_TEST_SUITE_P(Steps, VelocityGain,
                         ::testing::Values(GainCase{0.01f, 2}, GainCase{0.005f, 2},
                                           GainCase{0.01f, 0.5f}, GainCase{0.005f, 0.5f}));

TEST_F(PhysicsTest, MassIsAsGivenUnlessComputedFromShapes) {
  PhysicsBody* big = BodyOf(Box("Big", {0, 0}, {4, 2}));
  EXPECT_FLOAT_EQ(big->mass(), 1) << "default mass, whatever the size";
  big->SetMass(3);
  // With no simulated body behind the component this reads 0 and fails, so a mass that is merely
  // stored does not pass.
  EXPECT_FLOAT_EQ(big->b2body() ? big->mass() : 0, 3);
  big->SetUseAutoMass(true);
  EXPECT_NEAR(big->mass(), 8, 1e-4) << "area 8 at density 1";
  LogCapture log;
  big->SetMass(-1);
  EXPECT_TRUE(log.Contains("mass must be above 0"));
}

TEST_F(PhysicsTest, FreezingAxesHoldsThemUntilRemoved) {
  Object* o = Box("Crate", {0, 0}, {1, 1});
  PhysicsBody* b = BodyOf(o);
  b->SetGravityScale(0);
  b->SetConstraints(Constraints::FreezePositionX | Constraints::FreezeRotation);
  // The velocity aims along both axes: x stays put while y moves 3 * 20 * 0.01 = 0.6, and the
  // torque below meets a frozen rotation.
  b->SetVelocity({3, 3});
  b->AddTorque(50);
  Steps(20);
  EXPECT_NEAR(Pos(o).x, 0, 1e-3);
  EXPECT_NEAR(Pos(o).y, 0.6f, 1e-3);
  EXPECT_FLOAT_EQ(b->angularVelocity(), 0);

  b->SetConstraints(Constraints::FreezePosition);  // pinned, but free to turn
  // The push acts 0.5 to the right of the centre; with mass 1 and inertia 1/6 it gives 2 * 0.5 * 6
  // = 6 radians a second, about 344 degrees.
  b->AddImpulseAtPosition({0, 2}, Pos(o) + Vec2{0.5f, 0});
  Steps(10);
  EXPECT_NEAR(Pos(o).x, 0, 1e-3);
  EXPECT_NEAR(Pos(o).y, 0.6f, 1e-3);
  EXPECT_GT(b->angularVelocity(), 100);

  b->SetConstraints(Constraints::None);
  b->SetVelocity({3, 0});
  Steps(10);
  EXPECT_NEAR(Pos(o).x, 0.3f, 1e-3);
}

TEST_F(PhysicsTest, CodeMovesCarryBodiesAndWriteBackIsNotAMove) {
  Object* o = Ball("Ball", {0, 10});
  Steps(30);
  float fallen = Pos(o).y;
  EXPECT_LT(fallen, 10);
  EXPECT_NEAR(BodyOf(o)->position().y, fallen, 1e-5) << "the body wrote its placement back";
  Vec2 v = BodyOf(o)->velocity();

  o->transform().SetPosition({5, 20, 0});
  EXPECT_EQ(BodyOf(o)->position(), (Vec2{5, 20})) << "a query sees the move at once";
  Steps(1);
  EXPECT_NEAR(Pos(o).x, 5, 1e-4);
  EXPECT_LT(Pos(o).y, 20);
  EXPECT_LT(BodyOf(o)->velocity().y, v.y) << "moved, not stopped";

  // A turn read back in degrees matches the object's z angle.
  BodyOf(o)->SetRotation(30);
  EXPECT_NEAR(o->transform().eulerAngles().z, 30, 1e-3);
}

TEST_F(PhysicsTest, MovesThroughTheEngineTakeEffectAtTheNextStep) {
  // A kinematic paddle swept to a new place pushes a crate in its way; its own velocity
  // is its own again after the step.
  Object* paddle = Box("Paddle", {0, 0}, {1, 1}, BodyType::Kinematic);
  Object* crate = Box("Crate", {1.05f, 0}, {1, 1});
  BodyOf(crate)->SetGravityScale(0);
  // Half a unit in one 0.01 s step is a sweep at 50 units a second. The gap to the crate is 0.05,
  // so they meet within that step.
  BodyOf(paddle)->MovePosition({0.5f, 0});
  BodyOf(paddle)->MoveRotation(45);
  EXPECT_FLOAT_EQ(BodyOf(paddle)->position().x, 0) << "not before the step";
  Steps(1);
  EXPECT_NEAR(BodyOf(paddle)->position().x, 0.5f, 1e-4);
  EXPECT_NEAR(BodyOf(paddle)->rotation(), 45, 1e-3);
  EXPECT_EQ(BodyOf(paddle)->velocity(), (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(BodyOf(paddle)->angularVelocity(), 0);
  EXPECT_GT(BodyOf(crate)->velocity().x, 1) << "pushed by the sweep";

  // A dynamic body is turned in place, keeping its spin.
  Object* missile = Box("Missile", {5, 0}, {1, 0.2f});
  BodyOf(missile)->SetGravityScale(0);
  BodyOf(missile)->SetAngularVelocity(10);
  BodyOf(missile)->MoveRotation(-90);
  Steps(1);
  // The spin still adds its own step to the turn: -90 + 0.1 = -89.9 degrees.
  EXPECT_NEAR(BodyOf(missile)->rotation(), -90 + 10 * 0.01f, 0.01f);
  EXPECT_NEAR(BodyOf(missile)->angularVelocity(), 10, 0.01f);
}

TEST_F(PhysicsTest, NestedBodiesWriteBackParentsFirst) {
  // A falling parent must not drag a weightless child body along through the hierarchy.
  Object* parent = Box("Parent", {0, 10}, {1, 1});
  Object* child = Make("Child", {3, 10}, &parent->transform());
  child->AddComponent<PhysicsBody>()->SetGravityScale(0);
  child->AddComponent<BoxShape>();
  // 0.6 s of fall is about 1.8 units. Were the child written before its parent, the parent's move
  // would then carry it down by that much.
  Steps(60);
  EXPECT_LT(Pos(parent).y, 8.5f);
  EXPECT_NEAR(Pos(child).y, 10, 1e-3);
  EXPECT_NEAR(Pos(child).x, 3, 1e-3);

  // Moving a plain parent by code moves the bodies under it.
  Object* root = Make("Root", {0, 0});
  Object* part = Box("Part", {1, 1}, {1, 1});
  part->transform().SetParent(&root->transform());
  BodyOf(part)->SetGravityScale(0);
  root->transform().SetPosition({5, 0, 0});
  Steps(1);
  EXPECT_NEAR(BodyOf(part)->position().x, 6, 1e-4);
}

struct NestCase {
  const char* name;
  Vec3 scale;
  Vec3 euler;
  float z;
};

class NestedWriteBack : public PhysicsTest, public ::testing::WithParamInterface<NestCase> {};

TEST_P(NestedWriteBack, PartUnderAPlacedParentIsWhereItsBodyIs) {
  // A spinning, falling body under a parent that is turned, scaled or mirrored: after
  // the steps its object's world placement is its body's, and its depth is kept.
  Object* holder = Make("Holder", {2, 1});
  holder->transform().SetLocalScale(GetParam().scale);
  holder->transform().SetLocalEulerAngles(GetParam().euler);
  holder->transform().SetPosition({2, 1, GetParam().z});
  Object* part = Make("Part", {4, 6}, &holder->transform());
  // Sets the world depth to 3 whatever the holder's own z, which runs from -2 to 4 over the cases;
  // writing back x and y has to leave it alone.
  part->transform().SetPosition({4, 6, 3});
  auto* body = part->AddComponent<PhysicsBody>();
  part->AddComponent<BoxShape>();
  body->SetAngularVelocity(90);
  Steps(30);
  Vec2 p = body->position();
  EXPECT_LT(p.y, 5.9f) << "it fell";
  Vec3 w = part->transform().position();
  EXPECT_NEAR(w.x, p.x, 1e-3);
  EXPECT_NEAR(w.y, p.y, 1e-3);
  EXPECT_NEAR(w.z, 3, 1e-3);
  Vec3 up = part->transform().up();
  // A turn by t takes up to (-sin t, cos t), so 30 degrees gives (-0.5, 0.87) and atan2 returns
  // 30. The world vector is used because a mirrored or turned parent changes how local angles
  // read. DeltaAngle then compares across the wrap at a full turn.
  float angle = std::atan2(-up.x, up.y) * kRad2Deg;
  EXPECT_NEAR(DeltaAngle(angle, body->rotation()), 0, 0.05f);
}

// The last argument names each test after its case; GoogleTest needs these names unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Parents, NestedWriteBack,
                         ::testing::Values(NestCase{"Plain", {1, 1, 1}, {0, 0, 0}, 0},
                                           NestCase{"TurnedAndStretched", {2, 0.5f, 1}, {0, 0, 30}, 1},
                                           NestCase{"Mirrored", {-1, 1, 1}, {0, 0, -45}, -2},
                                           NestCase{"TurnedAboutY", {1, 1, 1}, {0, 180, 0}, 0},
                                           NestCase{"DeeperScale", {1.5f, 1.5f, 2}, {0, 0, 90}, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two ways to bring an offset of 3 to -3: a negative x scale and a half turn about y.
struct MirrorCase {
  const char* name;
  Vec3 scale;
  Vec3 euler;
};

class Mirroring : public PhysicsTest, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(Mirroring, BoxCollidesOnTheMirroredSide) {
  Object* ledge = Make("Ledge", {0, 0});
  ledge->transform().SetLocalScale(GetParam().scale);
  ledge->transform().SetLocalEulerAngles(GetParam().euler);
  ledge->AddComponent<PhysicsBody>()->SetBodyType(BodyType::Static);
  auto* box = ledge->AddComponent<BoxShape>();
  box->SetSize({2, 1});
  box->SetOffset({3, 0});
  EXPECT_NEAR(box->bounds().center.x, -3, 1e-4);

  EXPECT_TRUE(Physics::Raycast({-3, 5}, {0, -1}, 10).has_value());
  EXPECT_FALSE(Physics::Raycast({3, 5}, {0, -1}, 10).has_value());
  Object* onLedge = Ball("OnLedge", {-3, 2}, 0.25f);
  Object* past = Ball("Past", {3, 2}, 0.25f);
  // One second of fall is about 4.9 units. The ball over the box stops at its top, 0.5 plus the
  // radius 0.25, while the other gets to about -2.9.
  Steps(100);
  EXPECT_NEAR(Pos(onLedge).y, 0.75f, 0.05f);
  EXPECT_LT(Pos(past).y, -2);
}

INSTANTIATE_TEST_SUITE_P(Ways, Mirroring,
                         ::testing::Values(MirrorCase{"NegativeScale", {-1, 1, 1}, {0, 0, 0}},
                                           MirrorCase{"TurnedAboutY", {1, 1, 1}, {0, 180, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ChildShapesBelongToTheNearestBodyAbove) {
  Object* cart = Box("Cart", {0, 5}, {1, 1});
  Object* arm = Make("Arm", {2, 5}, &cart->transform());
  auto* armBox = arm->AddComponent<BoxShape>();
  EXPECT_EQ(armBox->attachedBody(), BodyOf(cart));
  // The cart's own box and the arm's: the arm has no body of its own, so its shape goes to the
  // cart's.
  EXPECT_EQ(BodyOf(cart)->attachedShapes().size(), 2u);
  Steps(10);
  EXPECT_LT(armBox->bounds().center.y, 5) << "the arm falls with its body";

  // Moving the arm by code moves its shape on the body.
  arm->transform().SetLocalPosition({-2, 0, 0});
  Steps(1);
  EXPECT_NEAR(armBox->bounds().center.x, Pos(cart).x - 2, 1e-3);

  // Without the body the arm is scenery where it stands.
  rt->Destroy(BodyOf(cart));
  Steps(1);
  EXPECT_EQ(armBox->attachedBody(), nullptr);
  EXPECT_TRUE(armBox->inWorld());
  // Taken after the step that follows the removal, so a shape still falling would differ 10 steps
  // later.
  float y = armBox->bounds().center.y;
  Steps(10);
  EXPECT_FLOAT_EQ(armBox->bounds().center.y, y);
}

TEST_F(PhysicsTest, InactiveOrDisabledBodiesLeaveTheWorld) {
  Object* o = Ball("Ball", {0, 5});
  auto* shape = o->GetComponent<CircleShape>();
  o->SetActive(false);
  EXPECT_FALSE(BodyOf(o)->inWorld());
  EXPECT_FALSE(shape->inWorld());
  EXPECT_TRUE(Physics::AllBodies().empty());
  o->SetActive(true);
  EXPECT_TRUE(BodyOf(o)->inWorld());
  EXPECT_TRUE(shape->inWorld());
  BodyOf(o)->SetEnabled(false);
  EXPECT_FALSE(shape->inWorld()) << "a disabled body takes its shapes out";
  // Five steps would move a simulated ball, so an unchanged height shows that the body is really
  // out.
  Steps(5);
  EXPECT_FLOAT_EQ(Pos(o).y, 5);
  BodyOf(o)->SetEnabled(true);
  EXPECT_EQ(Physics::AllBodies().size(), 1u);
}

TEST_F(PhysicsTest, DumpAddsVelocities) {
  Object* o = Ball("Ball", {0, 0});
  BodyOf(o)->SetVelocity({1, 2});
  BodyOf(o)->SetAngularVelocity(90);
  nlohmann::json j = nlohmann::json::object();
  world().Dump(*o, j);
  // No step runs after the setters, so gravity has not changed the values yet.
  EXPECT_EQ(j["velocity"], nlohmann::json::array({1.0f, 2.0f}));
  EXPECT_NEAR(j["angularVelocity"].get<float>(), 90, 1e-3);
  nlohmann::json none = nlohmann::json::object();
  world().Dump(*Make("Plain", {0, 0}), none);
  EXPECT_FALSE(none.contains("velocity"));
}

}  // namespace
