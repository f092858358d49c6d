// Physics components from scene files, and the physics settings they rest on.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/project_settings.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsTest;
using testing_support::LogCapture;

namespace {

// The arm's centre is at x 1 and its joint anchor is 1 to the left, so it hinges at (0, 5),
// exactly where the anchor object stands. Its shape is listed before its body on purpose, as the
// test checks that the order does not matter.
const char* kScene = R"({"objects": [
  {"id": "ground", "name": "Ground", "position": [0, -0.5, 0], "components": [
    {"type": "PhysicsBody", "bodyType": 2},
    {"type": "BoxShape", "size": [20, 1], "material": {"friction": 0.2, "bounciness": 0}}]},
  {"id": "anchor", "name": "Anchor", "position": [0, 5, 0], "components": [
    {"type": "PhysicsBody", "bodyType": 1}]},
  {"id": "arm", "name": "Arm", "position": [1, 5, 0], "components": [
    {"type": "BoxShape", "size": [2, 0.2]},
    {"type": "PhysicsBody", "mass": 2, "gravityScale": 2, "constraints": 0, "angularDrag": 0.05},
    {"type": "HingeJoint", "connectedBody": {"ref": "anchor"}, "anchor": [-1, 0],
     "useLimits": true, "limits": {"min": -20, "max": 20}}]},
  {"name": "Rock", "position": [5, 3, 0], "components": [
    {"type": "PhysicsBody", "sleepMode": 1, "collisionDetection": 1},
    {"type": "CircleShape", "radius": 0.5}]}
]})";

TEST_F(PhysicsTest, SceneFilesSetPhysicsFields) {
  auto file = dataDir / "physics_scene.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // scene is loaded.
  std::ofstream(file) << kScene;
  // An empty result means that the scene loaded; a value means failure.
  ASSERT_FALSE(rt->LoadSceneNow(file.string()).has_value());
  Object* arm = rt->FindObject("Arm");
  Object* rock = rt->FindObject("Rock");
  ASSERT_TRUE(arm && rock);
  PhysicsBody* body = BodyOf(arm);
  EXPECT_FLOAT_EQ(body->mass(), 2);
  EXPECT_FLOAT_EQ(body->gravityScale(), 2);
  EXPECT_EQ(BodyOf(rock)->collisionDetection(), CollisionDetection::Continuous);
  auto* hinge = arm->GetComponent<HingeJoint>();
  EXPECT_EQ(hinge->connectedBody(), BodyOf(rt->FindObject("Anchor")));
  EXPECT_TRUE(hinge->isActive());
  EXPECT_EQ(body->attachedShapes().size(), 1u) << "the shape listed before its body joins it";
  EXPECT_FLOAT_EQ(rt->FindObject("Ground")->GetComponent<BoxShape>()->effectiveMaterial().friction,
                  0.2f);

  // Long enough for both motions to settle. The arm's weight lies to the right of its hinge, so it
  // swings clockwise, towards negative angles, and stops at the lower limit of -20. The rock drops
  // onto the ground, whose top is at -0.5 + 0.5 = 0, and rests one radius above it.
  Steps(150);
  EXPECT_NEAR(hinge->jointAngle(), -20, 1.0f);
  EXPECT_NEAR(Pos(rock).y, 0.5f, 0.05f);
  EXPECT_EQ(Physics::AllBodies().size(), 4u);
}

TEST(PhysicsSettings, BadSectionsAreReportedAndDefaulted) {
  engine::Runtime rt;
  // Capturing starts before the settings are loaded, so complaints from the load and from fetching
  // the world both land in it.
  testing_support::LogCapture log;
  rt.project().LoadFromJson(nlohmann::json::parse(R"({
    "layers": {"4": "Water"},
    "physics": {"gravity": "down", "velocityIterations": 0,
                "ignoreLayerCollisions": [["Nope", "Water"], "Water"]}})"),
                            "test settings");
  auto& w = rt.GetSystem<PhysicsWorld>();
  EXPECT_EQ(w.gravity(), (Vec2{0, -9.81f}));
  EXPECT_TRUE(log.Contains("/physics/gravity: expected [x, y]"));
  EXPECT_TRUE(log.Contains("/physics/velocityIterations: expected a positive integer"));
  EXPECT_TRUE(log.Contains("/physics/ignoreLayerCollisions/0: unknown layer \"Nope\""));
  // The second entry is a bare string where a pair of layers belongs. It is reported under its own
  // index, so the bad first entry does not end the reading of the list.
  EXPECT_TRUE(log.Contains("/physics/ignoreLayerCollisions/1: expected"));
  // Layer 4 is "Water", the one valid name in the bad entries; it must still collide with itself,
  // so nothing of those entries was applied.
  EXPECT_FALSE(w.GetIgnoreLayerCollision(4, 4));
}

}  // namespace
