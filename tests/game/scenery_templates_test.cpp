// The scenery-effect templates level designers place, from the shipped assets: a fast
// stone launcher whose stone the guard keeps from passing through a thin plank, an
// outlined box, a waving flag and the brick dropper.

#include <gtest/gtest.h>

#include <set>

#include "engine/render/line_drawer.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/mechanisms/stone.hpp"
#include "game/scenery/clickspawn.hpp"
#include "game/scenery/dont_go_through_things.hpp"
#include "mechanisms_fixture.hpp"

namespace mechanisms_test {
namespace {

class SceneryTemplates : public MechanismTest {
 protected:
  Object* Place(const std::string& name, Vec2 at) {
    // At the turn the template gives itself, as a level file places it.
    engine::Template t = engine::LookUpTemplate(name, nullptr);
    return engine::Instantiate(t, Vec3{at.x, at.y, 0}, engine::TemplateRotation(t));
  }
};

TEST_F(SceneryTemplates, AFastStoneKnocksAThinPlankOnlyWithItsGuard) {
  // The plank stands where the stone's steps (0.59 units each) jump over it.
  struct Case {
    const char* what;
    bool guarded;
  } cases[] = {{"as shipped: guarded", true}, {"guard switched off: through the plank", false}};
  float y = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Block("Floor", "Ground", {-4, y - 0.5f}, {10, 1});
    Object* launcher = Place("FastStoneLauncher", {-8, y});
    Object* stone = Child(*launcher, "Stone");
    ASSERT_NE(stone, nullptr);
    auto* guard = stone->GetComponent<game::DontGoThroughThings>();
    ASSERT_NE(guard, nullptr);
    guard->SetEnabled(c.guarded);
    stone->GetComponent<game::Stone>()->Activate();
    Object* plank = Place("ThinPlank", {-3.86f, y + 1});
    Steps(30);
    const float plankMoved = (At(plank) - Vec2{-3.86f, y + 1}).Magnitude();
    if (c.guarded) {
      EXPECT_GT(plankMoved, 0.3f) << "knocked away";
    } else {
      EXPECT_LT(plankMoved, 0.05f) << "never touched (it only settles on the floor)";
      EXPECT_GT(At(stone).x, At(plank).x + 2);
    }
    y += 20;
  }
}

TEST_F(SceneryTemplates, TheOutlinedBoxFlagAndBrickDropperWorkAsShipped) {
  Object* box = Place("OutlinedBox", {0, 3});
  Object* flag = Place("WavingFlag", {4, 0});
  Object* dropper = Place("BrickDropper", {0, 0});
  Steps(1);
  auto* line = box->GetComponent<engine::LineDrawer>();
  ASSERT_EQ(line->positionCount(), 4);
  EXPECT_NEAR(line->GetPosition(1).x, 1.04f, 1e-5) << "half of 2 and half the 0.08 skin";
  EXPECT_NEAR(line->startWidth, line->endWidth, 1e-6) << "the shipped end width matches the skin";

  auto* cloth = Child(*flag, "Cloth")->GetComponent<engine::SpriteDrawer>();
  std::set<std::string> shown;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    shown.insert(cloth->sprite);
  }
  EXPECT_EQ(shown.size(), 3u) << "all three pictures in a second";

  Object* cam = rt->CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<engine::Camera>();
  Object* brick = dropper->GetComponent<game::Clickspawn>()->SpawnAtScreen({640, 360});
  ASSERT_NE(brick, nullptr);
  EXPECT_NE(brick->GetComponent<engine::PhysicsBody>(), nullptr);
}

}  // namespace
}  // namespace mechanisms_test
