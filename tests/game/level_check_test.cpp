#include <gtest/gtest.h>

#include "game/base/levels_data.hpp"
#include "game/level/solution_runner.hpp"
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
    EXPECT_EQ(game::RateStars(c.left, c.regular), c.stars) << c.left << " left of " << c.regular;
  }
}

}  // namespace

namespace {

// Mechanisms a level could not work with, one line each, naming the object; a level
// whose movers, rotators, spawners and ropes are sound adds nothing.
TEST_F(LevelCheck, NamesMechanismsThatCannotWork) {
  rt->SetAssetsDir(RICOSHOT_TEST_DATA_DIR "/game");
  const auto problems = game::CheckLevels("levels/mech_check_catalogue");
  auto has = [&](const std::string& level, const std::string& text) {
    for (const auto& p : problems)
      if (p.find("(" + level + ")") != std::string::npos && p.find(text) != std::string::npos) return true;
    return false;
  };
  struct Case { const char* level; const char* text; };
  const Case expected[] = {
      {"mech_movers", "Dynamic: MovingObject needs a kinematic PhysicsBody"},
      {"mech_movers", "Short: MovingObject needs at least 2 waypoints (it returns), has 1"},
      {"mech_movers", "Pathless: MovingObject needs at least 1 waypoint, has 0 (no waypoints object)"},
      {"mech_movers", "Bodiless: RotatingObject has no PhysicsBody"},
      {"mech_movers", "Static: RotatingObject needs a kinematic PhysicsBody"},
      {"mech_spawners", "Reversed: ObjectSpawner pauses must be positive and in order (min 3"},
      {"mech_spawners", "Zero: ObjectSpawner pauses must be positive and in order (min 0"},
      {"mech_spawners", "Empty: ObjectSpawner has nothing to spawn"},
      {"mech_ropes", "Loose/Seg0: rope segment 0 is hinged to nothing (the first must hang from its anchor)"},
      {"mech_ropes", "Skipping/Seg1: rope segment 1 must be hinged to the segment before it"},
      {"mech_ropes", "Unhinged/Seg1: rope segment 1 has no HingeJoint"},
      {"mech_ropes", "Upside/Seg0: rope segment 0 is the first and must hang from an anchor"},
      {"mech_worlds", "ZeroInterval: GravityController interval must be a positive number of seconds, is 0"},
      {"mech_worlds", "NegativeInterval: GravityController interval must be a positive number of seconds, is -2"},
      {"mech_worlds", "NoVectors: GravityController has no gravityVectors"},
      {"mech_worlds", "Tagless: Portal has a portalTarget but no tags (it would move nothing)"},
      {"mech_worlds", "Loop: Portal names itself as its portalTarget"},
      {"mech_worlds", "Solid: Portal has no trigger shape to enter"},
  };
  for (const Case& c : expected) EXPECT_TRUE(has(c.level, c.text)) << c.level << ": " << c.text;
  EXPECT_EQ(problems.size(), std::size(expected)) << ::testing::PrintToString(problems);
  EXPECT_FALSE(has("mech_fine", "")) << "sound mechanisms pass";
  EXPECT_TRUE(rt->AllObjects().empty());
}

}  // namespace

namespace {

// Endless guns and cannons whose shots stay would fill the level; the check names them.
// An enemy that a spawner hangs up at the start counts as the level's enemy.
TEST_F(LevelCheck, NamesEndlessWeaponsWhoseShotsStay) {
  rt->SetAssetsDir(RICOSHOT_TEST_DATA_DIR "/game");
  const auto problems = game::CheckLevels("levels/weapons_check_catalogue");
  ASSERT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
  EXPECT_NE(problems[0].find("(weapons_endless): weapons_endless/Gatling: Gun fires without end and its shots are never removed"),
            std::string::npos)
      << problems[0];
  EXPECT_NE(problems[1].find("(weapons_endless): weapons_endless/Mortar: Cannon fires without end and its shots are never removed"),
            std::string::npos)
      << problems[1];
  // Fired figures are never timed out: only destroyObj removes them.
  EXPECT_NE(problems[2].find("(weapons_endless): weapons_endless/Crowd: Cannon fires without end"), std::string::npos)
      << problems[2];
  EXPECT_TRUE(rt->AllObjects().empty());
}

// A level whose only enemy comes out of a figure cannon can be won; an idle or switched-off
// cannon, or one that fires bystanders or shells, brings no enemy.
TEST_F(LevelCheck, CountsTheEnemyAFigureCannonFires) {
  rt->SetAssetsDir(RICOSHOT_TEST_DATA_DIR "/game");
  const auto problems = game::CheckLevels("levels/fired_check_catalogue");
  ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
  EXPECT_NE(problems[0].find("level 2 (fired_idle): no figure tagged \"Enemy\""), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("level 3 (fired_others): no figure tagged \"Enemy\""), std::string::npos) << problems[1];
  EXPECT_TRUE(rt->AllObjects().empty());
}

}  // namespace
