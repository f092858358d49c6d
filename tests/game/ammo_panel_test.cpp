// The icon row on its own: counts of none, the removal order with nested icons, and a
// removal with no icon left.

#include "game/player/ammo_panel.hpp"

#include "engine/scene/resources.hpp"
#include "game_fixture.hpp"

namespace {

using game::AmmoPanel;
using testing::ElementsAre;

class AmmoPanelTest : public game_testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    panelObject = engine::CreateObject("Panel");
    panel = panelObject->AddComponent<AmmoPanel>();
    panel->ammoTemplate = engine::Resources::LoadTemplate("TestAmmo");
    panel->goldAmmoTemplate = engine::Resources::LoadTemplate("TestGoldAmmo");
  }
  engine::Object* panelObject = nullptr;
  AmmoPanel* panel = nullptr;
};

TEST_F(AmmoPanelTest, IconsArePlacedInThePanelsFrameRegularFirst) {
  panelObject->transform().SetPosition({10, 0, 0});
  panel->SetAmmoCount(2, 1);
  EXPECT_THAT(ChildNames(*panelObject), ElementsAre("Ammo", "Ammo", "GoldAmmo"));
  engine::Transform* icon = panelObject->transform().GetChild(0);
  EXPECT_EQ(icon->localPosition(), (engine::Vec3{0.5f, 0, 0}));
  EXPECT_EQ(icon->position(), (engine::Vec3{10.5f, 0, 0}));
}

TEST_F(AmmoPanelTest, CountsOfZeroOrLessAddNothing) {
  panel->SetAmmoCount(0, -2);
  EXPECT_TRUE(ChildNames(*panelObject).empty());
  panel->SetAmmoCount(-1, 1);
  EXPECT_THAT(ChildNames(*panelObject), ElementsAre("GoldAmmo"));
}

TEST_F(AmmoPanelTest, RemovalTakesTheLastObjectDepthFirst) {
  panel->SetAmmoCount(2, 0);
  // An icon with a part of its own: that part is the last entry of the walk.
  engine::Ref<engine::Object> glint =
      engine::CreateObject("Glint", panelObject->transform().GetChild(1));
  panel->RemoveAmmo();
  Frames(1);
  EXPECT_FALSE(glint);
  EXPECT_THAT(ChildNames(*panelObject), ElementsAre("Ammo", "Ammo"));
}

TEST_F(AmmoPanelTest, WithNoIconLeftThePanelStays) {
  panel->SetAmmoCount(1, 0);
  panel->RemoveAmmo();
  Frames(1);
  testing_support::LogCapture log;
  panel->RemoveAmmo();
  Frames(1);
  EXPECT_FALSE(panelObject->IsDestroyed());
  EXPECT_TRUE(log.Contains("no icon left"));
}

}  // namespace
