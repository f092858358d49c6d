// Numbers in level data that have no natural end get one: bullets per level, the time
// and count of a solution's shots.

#include <fstream>
#include <sstream>

#include "game/level/level_manager.hpp"
#include "game/base/levels_data.hpp"
#include "game/level/solution_runner.hpp"
#include "game_fixture.hpp"

namespace {

using game::Level;
using game::LevelsData;

using LevelLimits = game_testing::GameTest;

// The first entry's two counts add up to 4294967294, past what int32_t holds; a sum wrapped to -2
// would slip under the limit of 50, so this entry also shows that the bound holds without such a
// wrap.
TEST_F(LevelLimits, BulletsOutOfBoundsAreSaidOnceAndSetRight) {
  testing_support::LogCapture log;
  auto data = LevelsData::Load("levels/huge_ammo_catalogue", nullptr);
  ASSERT_NE(data, nullptr) << "the other levels still open";
  struct Want {
    // The counts after correction: too many becomes the limit, all of it regular; negative counts
    // become 0; 40 and 10 reach exactly 50 together and stay as written.
    int32_t regular, gold;
  } want[] = {{Level::kMaxAmmo, 0}, {0, 0}, {40, 10}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(data->levels[i].regularAmmo, want[i].regular) << i;
    EXPECT_EQ(data->levels[i].goldAmmo, want[i].gold) << i;
  }
  ASSERT_EQ(data->problems.size(), 2u);
  EXPECT_NE(data->problems[0].find("levels/huge_ammo_catalogue.json: levels: [0]: regularAmmo 2147483647 and "
                                   "goldAmmo 2147483647 must be 0 or more and together at most 50"),
            std::string::npos)
      << data->problems[0];
  EXPECT_NE(data->problems[1].find("[1]: regularAmmo -2147483648 and goldAmmo -1"), std::string::npos)
      << data->problems[1];
  EXPECT_EQ(log.lines, data->problems);
  // Read again (every scene that uses it does): nothing said twice.
  LevelsData::Load("levels/huge_ammo_catalogue", nullptr);
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(LevelLimits, TheLevelCheckReportsBulletsOutOfBounds) {
  // One more problem than loading gives: the second entry is corrected to no bullets at all, which
  // the check then reports as well. That message counts levels from 1, so its "level 2" is the
  // entry the loader calls [1].
  auto problems = game::CheckLevels("levels/huge_ammo_catalogue");
  ASSERT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
  EXPECT_NE(problems[0].find("[0]: regularAmmo 2147483647"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("[1]: regularAmmo -2147483648"), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("level 2 (owed): needs at least one bullet"), std::string::npos) << problems[2];
}

TEST_F(LevelLimits, PlayingAnEndlessLevelShowsAtMostTheLimit) {
  std::ifstream in(game_testing::TestScene("level_test"));
  std::stringstream text;
  text << in.rdbuf();
  std::string scene = text.str();
  const std::string from = "levels/test_catalogue";
  // Only the catalogue's name changes in the scene text, so everything else is the ordinary test
  // level. The name must occur in the scene: a failed find gives npos, and replace throws on it.
  scene.replace(scene.find(from), from.size(), "levels/huge_ammo_catalogue");
  const auto file = dataDir / "endless_level.json";
  std::ofstream(file) << scene;
  auto err = rt->LoadSceneNow(file.string());
  ASSERT_FALSE(err) << *err;
  Frames(1);
  auto* lm = game::LevelManager::Instance();
  ASSERT_NE(lm, nullptr);
  EXPECT_EQ(lm->CurAmmo(), Level::kMaxAmmo);
  // The panel holds one child per bullet, so the limit also bounds how many icons are created.
  EXPECT_EQ(ChildNames(*rt->FindObject("AmmoPanel")).size(), size_t(Level::kMaxAmmo));
}

TEST_F(LevelLimits, SolutionShotsAreBoundedInTimeAndNumber) {
  std::string many = "[";
  // The loop runs up to and including kMaxShots, which makes one shot too many: 51 against a limit
  // of 50.
  for (size_t i = 0; i <= game::Solution::kMaxShots; ++i) many += std::string(i ? "," : "") + "{\"at\": 1, \"aim\": [0, 0]}";
  many += "]";
  struct Case {
    std::string shots;
    const char* says;  // empty: loads
  } cases[] = {
      {"[{\"at\": 0, \"aim\": [1, 2]}, {\"at\": 300, \"aim\": [3, 4]}]", ""},
      {"[{\"at\": 1e9, \"aim\": [1, 2]}]", "shots[0]: at 1e+09: a shot is fired 0 to 300 seconds after"},
      // Past what a float holds: the field itself refuses it, with its place.
      {"[{\"at\": 1, \"aim\": [1, 2]}, {\"at\": 1e39, \"aim\": [1, 2]}]", "shots: [1]: at: 1e+39 does not fit"},
      {"[{\"at\": -0.5, \"aim\": [1, 2]}]", "shots[0]: at -0.5:"},
      {many, "shots: 51 shots; a solution has at most 50"},
  };
  for (const Case& c : cases) {
    const auto file = dataDir / "solution.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it. Each case overwrites the file of the one before.
    std::ofstream(file) << "{\"stars\": 1, \"shots\": " << c.shots << "}";
    game::Solution s;
    std::string error;
    const bool ok = game::Solution::Load(file.string(), s, &error);
    if (*c.says == 0) {
      EXPECT_TRUE(ok) << error;
    } else {
      EXPECT_FALSE(ok) << c.shots.substr(0, 60);
      EXPECT_NE(error.find(file.string() + ": " + c.says), std::string::npos) << error;
    }
  }
}

}  // namespace
