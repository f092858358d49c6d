// The shipped weapon templates played together in one small level
// (tests/data/game/figures/levels/weapons_field.json): a cannon lobs missiles at a stack
// of crates, a figure cannon fires an enemy, a hatch drops missiles, a scenery gun
// fires, an enemy hangs from a beam, and a chain of two hint lines is drawn.

#include <cmath>

#include "engine/physics/fixed_joint.hpp"
#include "engine/render/camera.hpp"
#include "game/explosives/cannon.hpp"
#include "game/player/gun.hpp"
#include "game/player/hint_line.hpp"
#include "game/ragdoll/ragdoll_spawner.hpp"
#include "support/offscreen_view.hpp"
#include "weapons_fixture.hpp"

namespace weapons_test {
namespace {

using game::Ragdoll;

class WeaponTemplatesTest : public WeaponTest {
 protected:
  template <class T>
  T* Find(const std::string& path) {
    Object* o = rt->FindObject(path);
    return o ? o->GetComponentInChildren<T>() : nullptr;
  }
};

TEST_F(WeaponTemplatesTest, EveryWeaponDoesItsPartInOneLevel) {
  StartLevel("weapons", false);
  Frames(1);
  auto* cannon = Find<game::Cannon>("Cannon");
  auto* figureCannon = Find<game::Cannon>("FigureCannon");
  auto* gun = Find<game::Gun>("SceneryGun");
  auto* hanger = Find<game::RagdollSpawner>("Hanger");
  auto* hint = Find<game::HintLine>("Hint");
  auto* hint2 = Find<game::HintLine>("Hint2");
  ASSERT_TRUE(cannon && figureCannon && gun && hanger && hint && hint2);
  ASSERT_TRUE(cannon->counterText && gun->counterText && figureCannon->counterText);
  EXPECT_EQ(cannon->counterText->text, "3");
  EXPECT_EQ(gun->counterText->text, "5");

  // The hanging enemy and the standing one are counted; the fired one comes later.
  Ragdoll* hung = hanger->ragdoll ? hanger->ragdoll->GetComponent<Ragdoll>() : nullptr;
  ASSERT_NE(hung, nullptr);
  EXPECT_EQ(lm->EnemiesAlive(), 2);
  for (engine::FixedJoint* g : {hung->stickArmLeft.get(), hung->stickArmRight.get()}) {
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->enabled() && g->isActive());
    EXPECT_NE(g->connectedBody(), nullptr);
  }

  hint->nextLine = hint2;
  hint->DrawHintLine();
  Frames(300, 0.01);  // 3 s
  EXPECT_EQ(cannon->counterText->text, "2");
  EXPECT_TRUE(hint2->line->enabled());
  // The fired enemy counts from the step it appears in.
  int before = lm->EnemiesAlive();
  for (int i = 0; i < 200 && !figureCannon->obj; ++i) {
    before = lm->EnemiesAlive();
    Frames(1, 0.01);
  }
  ASSERT_TRUE(figureCannon->objRagdoll);
  EXPECT_EQ(lm->EnemiesAlive(), before + 1);
  // Thrown head first out of the barrel, up and to the left.
  Ragdoll* fired = figureCannon->obj->GetComponent<Ragdoll>();
  const Vec3 from = fired->stickHead->transform().position();
  Frames(40, 0.01);
  const Vec3 to = fired->stickHead->transform().position();
  EXPECT_LT(to.x, from.x - 1.0f);
  EXPECT_EQ(figureCannon->counterText->text, "0");
  Frames(600, 0.01);  // 10 s in all
  // Three missiles are out.
  EXPECT_EQ(cannon->shotsNumber, 0);
  EXPECT_EQ(cannon->counterText->text, "0");
  EXPECT_LT(gun->shotsNumber, 5);
  // Still hanging after ten seconds.
  EXPECT_GT(hung->stickHead->transform().position().y, 3.0f);
}

// Scene events reach the weapons by name, as a button's action list or a clicked
// object's message does.
TEST_F(WeaponTemplatesTest, SceneEventsReachEveryWeaponByName) {
  StartLevel("weapons", false);
  Frames(1, 0.01);
  Object* gunObj = rt->FindObject("SceneryGun");
  auto* gun = Find<game::Gun>("SceneryGun");
  auto* hanger = Find<game::RagdollSpawner>("Hanger");
  auto* hint = Find<game::HintLine>("Hint");
  auto* cannon = Find<game::Cannon>("Cannon");
  ASSERT_TRUE(gunObj && gun && hanger && hint && cannon);

  EXPECT_TRUE(gunObj->SendMessage("SetActive", false, true));
  EXPECT_FALSE(gun->Active);
  EXPECT_TRUE(gun->CallOperation("SetActive", true));
  EXPECT_TRUE(gun->Active);
  EXPECT_TRUE(gun->CallOperation("Fire"));
  EXPECT_TRUE(gun->obj);
  EXPECT_TRUE(cannon->CallOperation("Fire"));
  EXPECT_TRUE(cannon->obj);

  Object* first = hanger->ragdoll.get();
  EXPECT_TRUE(hanger->CallOperation("DeleteRagdoll"));
  EXPECT_FALSE(hanger->hasStick);
  EXPECT_TRUE(hanger->CallOperation("SpawnRagdoll"));
  EXPECT_NE(hanger->ragdoll.get(), first);

  EXPECT_TRUE(hint->CallOperation("ShowHintLine"));  // a timed sequence, by name
  Frames(110, 0.01);
  EXPECT_TRUE(hint->line->enabled());
  EXPECT_TRUE(hint->CallOperation("DrawHintLine"));
  EXPECT_TRUE(hint->visible);
}

class WeaponPictureTest : public WeaponTemplatesTest, protected testing_support::OffscreenView {
 protected:
  static constexpr int kW = 1280, kH = 720;
  void SetUp() override {
    WeaponTemplatesTest::SetUp();
    ASSERT_TRUE(OpenView(kW, kH));
  }
  void TearDown() override {
    CloseView();
    WeaponTemplatesTest::TearDown();
  }
  std::string Shoot(const std::string& name) {
    EXPECT_TRUE(device->RenderToImage(*rt, kW, kH, image));
    return SavePicture(name);
  }
  engine::Color At(Vec2 world) const {
    const Vec3 s = engine::Camera::main()->WorldToScreenPoint({world.x, world.y, 0});
    return image.At(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  static bool Sky(engine::Color c) {
    return std::abs(c.r - 0x8f / 255.f) < 0.05f && std::abs(c.g - 0xcd / 255.f) < 0.05f &&
           std::abs(c.b - 0xf2 / 255.f) < 0.05f;
  }
};

// A hint line is not drawn until shown, then drawn in white dashes; the weapons, their
// counters and the hanging enemy are where the level put them.
TEST_F(WeaponPictureTest, TheWeaponsLevelAtItsStartAndAfterTheShots) {
  StartLevel("weapons", false);
  auto* hint = Find<game::HintLine>("Hint");
  ASSERT_NE(hint, nullptr);
  Frames(1, 0.01);
  Shoot("weapons_start.png");
  EXPECT_TRUE(Sky(At({4.5f + 0.25f, 2.6f}))) << "a hidden hint line is not drawn";
  EXPECT_FALSE(Sky(At({-7.5f, 0.8f}))) << "the cannon";
  EXPECT_FALSE(Sky(At({1.5f, 4.6f}))) << "the hanging enemy's beam";

  hint->StartSequence("ShowHintLine");
  Frames(110, 0.01);
  Shoot("weapons_hint_shown.png");
  // The middle of a dash (one per half unit, from the line's left end at 3.5).
  const engine::Color dash = At({3.5f + 0.25f, 2.6f});
  EXPECT_GT(dash.r, 0.9f) << "a shown hint line is drawn in white";
  EXPECT_GT(dash.b, 0.9f);

  hint->DrawHintLine();
  Frames(900, 0.01);
  Shoot("weapons_end.png");
  EXPECT_TRUE(Sky(At({4.5f + 0.25f, 2.6f}))) << "the drawn line fell from where it hung";
}

}  // namespace
}  // namespace weapons_test
