// The level catalogue asset: the shipped one and malformed ones.

#include "game/base/levels_data.hpp"

#include "engine/scene/instantiate.hpp"
#include "engine/scene/resources.hpp"
#include "game/base/game_manager.hpp"
#include "game_fixture.hpp"

namespace {

using game::LevelsData;

using CatalogueTest = game_testing::GameTest;

// Each failure must return null and leave a message that holds the given fragment. An empty
// message fails too, because the search then finds nothing.
TEST_F(CatalogueTest, BrokenCataloguesAreReportedByName) {
  struct Case {
    const char* name;
    const char* says;
  } cases[] = {
      {"levels/no_such_catalogue", "not found"}, {"levels/bad_syntax", "not valid JSON"},
      {"levels/bad_type", "regularAmmo"},        {"levels/bad_empty", "no level"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(LevelsData::Load(c.name, &error), nullptr) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
  // The good catalogue is loaded with a null error pointer, so the message is optional for the
  // caller.
  auto ok = LevelsData::Load("levels/test_catalogue", nullptr);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->levels.size(), 3u);
  EXPECT_EQ(ok->levels[1].name, "two");
  EXPECT_EQ(ok->assetName, "levels/test_catalogue");
}

TEST_F(CatalogueTest, ALevelWithMissingContentKeepsItsPlaceAndSparesTheOthers) {
  testing_support::LogCapture log;
  auto data = LevelsData::Load("levels/bad_template", nullptr);
  ASSERT_NE(data, nullptr) << "the menus and the other levels still open";
  ASSERT_EQ(data->levels.size(), 3u) << "later levels keep their numbers";
  EXPECT_TRUE(data->levels[0].sceneTemplate);
  EXPECT_FALSE(data->levels[1].sceneTemplate);
  EXPECT_TRUE(data->levels[2].sceneTemplate);
  // One line for three levels: the broken one is reported once and the two good ones stay silent.
  // The ASSERT also guards the access to the first line below.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("no_such_level"), std::string::npos) << log.lines[0];
}

class ShippedAssets : public testing_support::RuntimeTest {};

TEST_F(ShippedAssets, EveryCatalogueLevelHasContentAndBullets) {
  auto data = LevelsData::Load("levels/catalogue", nullptr);
  ASSERT_NE(data, nullptr);
  ASSERT_FALSE(data->levels.empty());
  for (const game::Level& level : data->levels) {
    // The sum is tested, so a level with only gold bullets passes and one with 0 + 0 fails.
    EXPECT_GT(level.regularAmmo + level.goldAmmo, 0) << level.name;
    // This ends the whole test at the first level without a template, since the next line has to
    // instantiate it.
    ASSERT_TRUE(level.sceneTemplate) << level.name;
    EXPECT_NE(engine::Instantiate(level.sceneTemplate), nullptr) << level.name;
  }
  for (const char* icon : {"AmmoIcon", "GoldAmmoIcon"}) {
    std::string error;
    auto t = engine::Resources::LoadTemplate(icon, &error);
    // LoadTemplate fills the error on failure, and the message is printed here to tell which icon
    // broke and why.
    ASSERT_TRUE(t) << error;
    EXPECT_NE(engine::Instantiate(t), nullptr) << icon;
  }
}

}  // namespace
