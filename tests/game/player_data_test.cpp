// The progress record: first start, later starts, stored arrays of other lengths, and
// stored text that does not decode or breaks the record's rules. Each "run" is a fresh
// engine on the same stored-settings file.

#include "game/progress/player_data.hpp"

#include <filesystem>
#include <fstream>
#include <limits>

#include "game/base/game_manager.hpp"
#include "game/progress/crypto.hpp"
#include "game_fixture.hpp"
#include "save_figures.hpp"

namespace {

using game::PlayerData;
using game_testing::GameTest;
using testing::ElementsAre;

// The test assets' key material (tests/data/game/config/game.json).
std::string Enc(const std::string& text) {
  return game::Crypto::Encrypt(text, save_figures::kPass, save_figures::kSalt, "SHA1", 2,
                               save_figures::kIv, 256);
}
std::string Dec(const std::string& text) {
  return game::Crypto::Decrypt(text, save_figures::kPass, save_figures::kSalt, "SHA1", 2,
                               save_figures::kIv, 256);
}

class ProgressTest : public GameTest {
 protected:
  // A run of the game up to the record's start-up, with the three-level test catalogue.
  PlayerData* Start(bool testMode = false) {
    auto* gm = engine::CreateObject("GameManager")->AddComponent<game::GameManager>();
    gm->levelsData = game::LevelsData::Load("levels/test_catalogue", nullptr);
    gm->TestMode = testMode;
    PlayerData* pd = PlayerData::Instance();
    Frames(1);
    return pd;
  }
  std::string Stored() { return rt->settings().GetString(PlayerData::kKey); }
  std::string StoredJson() { return Dec(Stored()); }
  void Store(const std::string& json) { rt->settings().SetString(PlayerData::kKey, Enc(json)); }
  // What the stored-settings file holds on disk, as a relaunch would read it.
  std::string OnDisk(const std::string& key) {
    engine::SettingsStore fresh;
    fresh.Open(dataDir);
    return fresh.GetString(key);
  }
};

TEST_F(ProgressTest, FirstStartWritesANewGameAtOnce) {
  PlayerData* pd = Start();
  // Byte for byte what the openssl command line makes of the new-game JSON.
  EXPECT_EQ(OnDisk(PlayerData::kKey), save_figures::kNewGameCipher);
  EXPECT_EQ(StoredJson(), save_figures::kNewGame);
  EXPECT_FALSE(pd->blood);
  EXPECT_TRUE(pd->tutor);
}

TEST_F(ProgressTest, FirstStartInTestModeOpensEveryLevel) {
  PlayerData* pd = Start(true);
  EXPECT_THAT(pd->levelsOpen, ElementsAre(true, true, true));
  EXPECT_THAT(pd->levelsStars, ElementsAre(0, 0, 0));
}

TEST_F(ProgressTest, LaterStartsKeepThePlayersOptionsAndEndTheTutorial) {
  PlayerData* pd = Start();
  pd->blood = true;  // a new game has blood off: the player switched it on
  pd->slowMo = false;
  pd->sound = false;
  pd->levelsStars = {2, 0, 0};
  pd->stars = 2;
  pd->SaveData();
  // Two later starts: the choices survive both, and neither start changes them.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Relaunch();
    pd = Start();
    EXPECT_TRUE(pd->blood);
    EXPECT_FALSE(pd->slowMo);
    EXPECT_FALSE(pd->tutor);
    EXPECT_FALSE(pd->sound);
    EXPECT_EQ(pd->stars, 2);
    EXPECT_EQ(StoredJson(),
              R"({"blood":true,"sound":false,"noAds":false,"tutor":false,"slowMo":false,)"
              R"("levelsOpen":[true,false,false],"stars":2,"curLevel":0,"levelsStars":[2,0,0]})");
  }
}

TEST_F(ProgressTest, SavingTheSameRecordTwiceGivesTheSameString) {
  PlayerData* pd = Start();
  pd->SaveData();
  const std::string once = Stored();
  pd->SaveData();
  EXPECT_EQ(Stored(), once);
}

TEST_F(ProgressTest, ShorterStoredArraysGrowAndAreSaved) {
  for (bool testMode : {false, true}) {
    SCOPED_TRACE(testMode);
    Store(R"({"levelsOpen":[true,true],"levelsStars":[2,3],"stars":5,"curLevel":1})");
    PlayerData* pd = Start(testMode);
    EXPECT_THAT(pd->levelsOpen, ElementsAre(true, true, testMode));
    EXPECT_THAT(pd->levelsStars, ElementsAre(2, 3, 0));
    EXPECT_NE(StoredJson().find(testMode ? R"("levelsOpen":[true,true,true])"
                                         : R"("levelsOpen":[true,true,false])"),
              std::string::npos);
    Relaunch();
  }
}

TEST_F(ProgressTest, LongerStoredArraysAreKept) {
  Store(R"({"levelsOpen":[true,true,true,false,true],"levelsStars":[1,0,0,0,2],"stars":3})");
  PlayerData* pd = Start();
  EXPECT_THAT(pd->levelsOpen, ElementsAre(true, true, true, false, true));
  EXPECT_THAT(pd->levelsStars, ElementsAre(1, 0, 0, 0, 2));
  EXPECT_EQ(pd->stars, 3);
}

TEST_F(ProgressTest, ShortOrMissingArraysKeepEveryStarAndLevelOneOpen) {
  struct Case {
    const char* stored;
    std::vector<bool> open;
    std::vector<int32_t> best;
    int stars;
  } cases[] = {
      // levelsOpen shorter than levelsStars: the stars past it are kept.
      {R"({"levelsOpen":[true],"levelsStars":[3,2,1],"stars":6})", {true, false, false}, {3, 2, 1}, 6},
      // levelsOpen missing altogether.
      {R"({"levelsStars":[1,3,0],"stars":4})", {true, false, false}, {1, 3, 0}, 4},
      // levelsStars missing, and a record that locked level 1.
      {R"({"levelsOpen":[false,true],"stars":0})", {true, true, false}, {0, 0, 0}, 0},
      // Both short, of different lengths; the total follows the stars kept.
      {R"({"levelsOpen":[true,true],"levelsStars":[2],"stars":9})", {true, true, false}, {2, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Store(c.stored);
    PlayerData* pd = Start();
    EXPECT_EQ(pd->levelsOpen, c.open);
    EXPECT_EQ(pd->levelsStars, c.best);
    EXPECT_EQ(pd->stars, c.stars);
    // What was saved reads back the same on the next run.
    Relaunch();
    pd = Start();
    EXPECT_EQ(pd->levelsOpen, c.open);
    EXPECT_EQ(pd->levelsStars, c.best);
    EXPECT_EQ(pd->stars, c.stars);
    Relaunch();
  }
}

TEST_F(ProgressTest, AbsentMembersKeepTheirValuesAndUnknownOnesAreIgnored) {
  PlayerData* pd = PlayerData::Instance();
  pd->noAds = true;
  pd->curLevel = 2;
  pd->levelsStars = {1, 1, 1};
  std::string error;
  ASSERT_TRUE(pd->FromJson(R"({"sound":false,"levelsOpen":[true],"coins":99})", &error)) << error;
  EXPECT_TRUE(pd->noAds);
  EXPECT_EQ(pd->curLevel, 2);
  EXPECT_THAT(pd->levelsStars, ElementsAre(1, 1, 1));
  EXPECT_FALSE(pd->sound);
  EXPECT_THAT(pd->levelsOpen, ElementsAre(true));
}

TEST_F(ProgressTest, ARecordThatDoesNotDecodeIsKeptAsideAndANewGameStarts) {
  const std::string cases[] = {
      "not base64 !!",  // not Base64
      "AAAA",           // Base64, not whole cipher blocks
      game::Crypto::Encrypt(R"({"stars":1})", "ZZZZZZ", save_figures::kSalt, "SHA1", 2,
                            save_figures::kIv, 256),
      Enc("this is not JSON"),
      Enc("[1,2,3]"),              // JSON, not an object
      Enc(R"({"stars":"many"})"),  // members of the wrong type
      Enc(R"({"levelsOpen":[1,0,0]})"),
      Enc(R"({"curLevel":1.5})"),
      Enc(R"({"levelsStars":[0,4294967296,0]})"),
      "",  // an empty value under the key
  };
  for (const std::string& stored : cases) {
    SCOPED_TRACE(stored);
    rt->settings().SetString(PlayerData::kKey, stored);
    testing_support::LogCapture log;
    PlayerData* pd = Start();
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.Contains("could not be read"));
    EXPECT_EQ(OnDisk(PlayerData::kUnreadableKey), stored);
    // A new game, stored readably.
    EXPECT_TRUE(pd->tutor);
    EXPECT_FALSE(pd->blood);
    EXPECT_THAT(pd->levelsOpen, ElementsAre(true, false, false));
    EXPECT_NE(StoredJson(), "");
    rt->settings().DeleteKey(PlayerData::kUnreadableKey);
    rt->settings().Flush();
    Relaunch();
  }
}

TEST_F(ProgressTest, AnIntegerUnderTheKeyIsKeptAsideAsTheSameInteger) {
  for (int64_t stored : {int64_t{12345}, int64_t{0}, int64_t{2147483648}, int64_t{-2147483648},
                         std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
    SCOPED_TRACE(stored);
    rt->settings().SetInt(PlayerData::kKey, stored);
    rt->settings().Flush();
    testing_support::LogCapture log;
    PlayerData* pd = Start();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("it is the JSON integer " + std::to_string(stored) + ", not the text of a record"),
              std::string::npos)
        << log.lines[0];
    engine::SettingsStore fresh;
    fresh.Open(dataDir);
    EXPECT_EQ(fresh.Get(PlayerData::kUnreadableKey), engine::SettingsStore::StoredValue(stored))
        << "neither clamped nor turned into text";
    EXPECT_TRUE(pd->tutor) << "a new game";
    EXPECT_NE(StoredJson(), "");
    rt->settings().DeleteKey(PlayerData::kUnreadableKey);
    rt->settings().Flush();
    Relaunch();
  }
}

TEST_F(ProgressTest, ASecondUnreadableRecordDoesNotOverwriteTheFirst) {
  testing_support::LogCapture log;
  rt->settings().SetString(PlayerData::kKey, "first!");
  Start();
  Relaunch();
  rt->settings().SetString(PlayerData::kKey, "second!");
  Start();
  EXPECT_EQ(OnDisk("PlayerData.unreadable"), "first!");
  EXPECT_EQ(OnDisk("PlayerData.unreadable.2"), "second!");
}

TEST_F(ProgressTest, ValuesThatBreakTheRecordsRulesAreRepairedAndSaved) {
  struct Case {
    const char* stored;
    int curLevel;
    std::vector<int32_t> levelsStars;
    int stars;
  } cases[] = {
      {R"({"levelsOpen":[true,true,true],"levelsStars":[5,-1,2],"stars":99,"curLevel":7})",
       2,
       {3, 0, 2},
       5},
      {R"({"levelsOpen":[true,true,true],"levelsStars":[1,1,1],"stars":3,"curLevel":-3})",
       0,
       {1, 1, 1},
       3},
      {R"({"levelsOpen":[true,true,true],"levelsStars":[3],"stars":0,"curLevel":1})",
       1,
       {3, 0, 0},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Store(c.stored);
    testing_support::LogCapture log;
    PlayerData* pd = Start();
    EXPECT_EQ(pd->curLevel, c.curLevel);
    EXPECT_EQ(pd->levelsStars, c.levelsStars);
    EXPECT_EQ(pd->stars, c.stars);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.Contains("repaired"));
    Relaunch();
    pd = Start();
    EXPECT_EQ(pd->curLevel, c.curLevel);
    EXPECT_EQ(pd->stars, c.stars);
    Relaunch();
  }
}

TEST_F(ProgressTest, WithoutKeyMaterialNothingStoredIsTouched) {
  // An assets folder whose settings lack the key: the record lives for this run only.
  auto assets = dataDir / "assets";
  std::filesystem::create_directories(assets / "config");
  std::filesystem::copy(game_testing::TestAssets() + "/levels", assets / "levels");
  std::ofstream(assets / "config" / "game.json") << R"({"savePassPhrase": "QWERTY"})";
  UseAssets(assets.string());
  rt->settings().SetString(PlayerData::kKey, "from an earlier build");
  testing_support::LogCapture log;
  PlayerData* pd = Start();
  EXPECT_TRUE(log.Contains("saveSalt"));
  EXPECT_TRUE(pd->tutor);
  pd->SaveData();
  EXPECT_EQ(Stored(), "from an earlier build");
  EXPECT_FALSE(rt->settings().HasKey(PlayerData::kUnreadableKey));
}

}  // namespace
