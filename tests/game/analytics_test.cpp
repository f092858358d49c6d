// The analytics manager: when it connects to the attribution service and the level
// start events it sends, first through a recording client, then through the real
// client that writes the user's data folder.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/level/level_manager.hpp"
#include "game/platform/attribution_client.hpp"
#include "game/progress/player_data.hpp"
#include "game/services/analytics_manager.hpp"
#include "game/services/service_settings.hpp"
#include "game_fixture.hpp"

namespace {

using game::AnalyticsManager;

// Tests drive the real analytics manager and read back what it told its attribution client. The
// clients made by the factory append every call as one line of text to a single static list, so
// the record outlives any client and can be read without holding one. The fixture empties that
// list and installs the factory before each test touches the manager; the last test removes the
// factory again and reads the file written to the data folder instead.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class RecordingClient : public game::AttributionClient {
 public:
  explicit RecordingClient(std::string key) : key_(std::move(key)) {}
  void Connect() override { Calls().push_back("connect " + key_); }
  void SendEvent(const std::string& name, const std::string& value) override {
    Calls().push_back(name + " = " + value);
  }

 private:
  std::string key_;
};

std::shared_ptr<game::AttributionClient> MakeRecording(const std::string& key) {
  return std::make_shared<RecordingClient>(key);
}

class AnalyticsTest : public game_testing::GameTest {
 protected:
  // The list is static and would carry lines over from an earlier test, so it is cleared here,
  // before the recording factory goes in and anything can connect.
  void SetUp() override {
    GameTest::SetUp();
    game::ServiceSettings::Reload();
    Calls().clear();
    game::SetAttributionClientFactory(&MakeRecording);
  }
  void TearDown() override {
    // The factory is set through a free function, not on the fixture, so it is put back to null
    // for whichever test runs next.
    game::SetAttributionClientFactory(nullptr);
    GameTest::TearDown();
  }
  void UseServicesAssets() { UseAssets(std::string(RICOSHOT_TEST_DATA_DIR) + "/game/services"); }
  // Keeps the order of the calls. rfind with position 0 can match only at the very start, so
  // "connect" picks "connect TEST_ATTRIBUTION_KEY" but not a line that merely contains the word.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& c : Calls())
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
};

TEST_F(AnalyticsTest, ConnectsOnceWhenEnabledAndAgainOnEveryReturnFromTheBackground) {
  UseServicesAssets();
  AnalyticsManager* a = AnalyticsManager::Instance();
  // No frame has been run since Instance(), so the connection must already be recorded when it
  // returns.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"connect TEST_ATTRIBUTION_KEY"}));
  EXPECT_TRUE(a->analyticsInitialized);

  // Switching off and on again must not add a second connect, even after two frames.
  a->SetEnabled(false);
  a->SetEnabled(true);
  Frames(2);
  EXPECT_EQ(Calls().size(), 1u);

  rt->SetApplicationPaused(true);  // to the background: nothing
  EXPECT_EQ(Calls().size(), 1u);
  rt->SetApplicationPaused(false);
  EXPECT_EQ(Calls().size(), 2u);
  EXPECT_EQ(Calls().back(), "connect TEST_ATTRIBUTION_KEY");
}

TEST_F(AnalyticsTest, AReloadedSceneWithItsOwnCopyDoesNotConnectAgain) {
  UseServicesAssets();
  for (int i = 0; i < 3; ++i) {
    ASSERT_FALSE(rt->LoadSceneNow(std::string(RICOSHOT_TEST_DATA_DIR) +
                                  "/game/services/scenes/analytics_test.json"));
    Frames(1);
  }
  EXPECT_EQ(rt->FindAll<AnalyticsManager>().size(), 1u);
  EXPECT_EQ(Only("connect"), (std::vector<std::string>{"connect TEST_ATTRIBUTION_KEY"}));
}

TEST_F(AnalyticsTest, EachLevelStartSendsItsOneBasedNumberRestartsIncluded) {
  LoadScene("level_test");
  Frames(1);
  EXPECT_EQ(Only("level_start"), (std::vector<std::string>{"level_start_1 = 1"}));

  game::LevelManager::Instance()->Restart();
  Frames(2);
  EXPECT_EQ(Only("level_start"),
            (std::vector<std::string>{"level_start_1 = 1", "level_start_1 = 1"}));

  // curLevel counts from zero: 2 is sent as level_start_3 with the value 3.
  game::PlayerData::Instance()->curLevel = 2;
  AnalyticsManager::Instance()->OnLevelLoaded();
  EXPECT_EQ(Calls().back(), "level_start_3 = 3");
  EXPECT_EQ(Only("connect").size(), 1u);
}

TEST_F(AnalyticsTest, TheShippedClientWritesTheConnectionAndTheEventToTheDataFolder) {
  // Must come before the first Instance() call, or the manager would connect through the recording
  // client and leave the file without its connect line.
  game::SetAttributionClientFactory(nullptr);
  UseServicesAssets();
  AnalyticsManager::Instance();
  game::PlayerData::Instance()->curLevel = 4;
  AnalyticsManager::Instance()->OnLevelLoaded();

  std::ifstream in(dataDir / "attribution.jsonl");
  ASSERT_TRUE(in) << "no attribution.jsonl in " << dataDir;
  std::vector<nlohmann::json> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["kind"], "connect");
  EXPECT_EQ(lines[1]["kind"], "event");
  EXPECT_EQ(lines[1]["name"], "level_start_5");
  EXPECT_EQ(lines[1]["value"], "5");
  EXPECT_EQ(lines[0]["key"], lines[1]["key"]);
  EXPECT_EQ(lines[0]["key"].get<std::string>().find("TEST"),
            std::string::npos);  // never the key itself
}

}  // namespace
