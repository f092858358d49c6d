#include <gtest/gtest.h>

#include "game/level/solution_runner.hpp"
#include "game/screens/result_panel.hpp"
#include "support/test_runtime.hpp"

namespace {

using LevelCheck = testing_support::RuntimeTest;

TEST_F(LevelCheck, ReportsEachBrokenLevelWithItsPlace) {
  rt->SetAssetsDir(RICOSHOT_TEST_DATA_DIR "/game");
  auto problems = game::CheckLevels("levels/check_catalogue");
  ASSERT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
  EXPECT_NE(problems[0].find("level 2 (no bullets): needs at least one bullet"), std::string::npos);
  EXPECT_NE(problems[1].find("level 3 (typo)"), std::string::npos);
  EXPECT_NE(problems[1].find("at /children/0/components/0/type: unknown component type \"Ragdol\""),
            std::string::npos)
      << problems[1];
  EXPECT_NE(problems[2].find("level 4 (nobody): no figure tagged \"Enemy\""), std::string::npos);
  // Checking builds nothing that stays, and runs nothing.
  EXPECT_TRUE(rt->AllObjects().empty());
  EXPECT_EQ(game::CheckLevels("levels/no_such_catalogue").size(), 1u);
}

TEST(LevelRating, StarsByBulletsLeft) {
  struct Case {
    int left, regular, stars;
  };
  for (Case c : {Case{3, 3, 3}, Case{4, 3, 3}, Case{2, 3, 2}, Case{1, 3, 1}, Case{0, 3, 1}, Case{2, 2, 3},
                 Case{0, 0, 3}}) {
    EXPECT_EQ(game::ResultPanel::RateStars(c.left, c.regular), c.stars) << c.left << " left of " << c.regular;
  }
}

}  // namespace
