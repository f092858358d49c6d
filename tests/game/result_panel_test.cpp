// The result screen on a small level scene (the shipped ResultScreen inside its sliding
// panel, the real level state, adverts through the scripted client): the rating by
// bullets left, the progress it records, the pause, win and loss variants, and the ways
// out through interstitial and rewarded adverts, tapped as a player taps them.

#include "support/game/scripted_advert_client.hpp"
#include "game/screens/result_panel.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/time.hpp"
#include "game/level/level_manager.hpp"
#include "game/services/ads_manager.hpp"
#include "game/services/house_advert_client.hpp"
#include "screens_fixture.hpp"

namespace {

using game::LevelManager;
using game::ResultPanel;
using game::ScriptedAdvertClient;

constexpr const char* kScreen = "Canvas/ResultPanel/Result/";

class ResultTest : public screens_testing::ScreensTest {
 protected:
  // Starts level `cur` of a catalogue of `levels` levels (3 regular and 2 gold bullets).
  void StartLevel(int cur, int levels = 3) {
    Open(screens_testing::ScreensData() + "/result_level.json");
    game::GameManager::Instance()->levelsData = screens_testing::Catalogue(levels);
    Record().curLevel = cur;  // as the level selection leaves it: not saved
    if (client) game::AdsManager::Instance();
    Frames(1);
    if (client && !started_) {
      client->events.started();
      started_ = true;
    }
    lm = LevelManager::Instance();
    screen = engine::FindFirst<ResultPanel>();
    ASSERT_NE(lm, nullptr);
    ASSERT_NE(screen, nullptr);
    sceneId = rt->activeScene().id;
  }
  void UseAdverts(bool interstitialReady, bool rewardedReady) {
    client = std::make_shared<ScriptedAdvertClient>();
    client->interstitialReady = interstitialReady;
    client->rewardedReady = rewardedReady;
    game::SetAdvertClient(client);
  }
  // Runs until the panel has been told to show (at most `limit` seconds).
  void UntilShown(double limit) {
    for (int i = 0; i < limit * 60 && !shown(); ++i) Frames(1);
    ASSERT_TRUE(shown());
  }
  bool shown() { return !screen->titleText->text.empty(); }
  // The last enemy falls with `left` bullets left; the panel opens 2 s later.
  void Win(int left) {
    while (lm->CurAmmo() > left) lm->SetCurAmmo(lm->CurAmmo() - 1);
    lm->enemiesAlive = 1;
    lm->SetEnemiesAlive(0);
    UntilShown(2.5);
  }
  void Lose() {
    lm->SetGameOver(true);
    UntilShown(0.1);
  }
  void Pause() {
    lm->SetPaused(true);
    lm->resultPanel->Show();
    UntilShown(0.1);
  }
  // Until the slide and the star reveal are over.
  void Settle() { RunSeconds(1.6); }
  int StarsOnScreen() {
    int n = 0;
    for (engine::Transform* t : screen->starsPanel->transform().children())
      if (!t->gameObject().IsDestroyed() && t->gameObject().activeInHierarchy()) ++n;
    return n;
  }
  std::string Title() { return screen->titleText->text; }
  std::string Buttons() {
    std::string s;
    for (const char* b : {"NextButton", "ContinueButton", "SkipButton"})
      if (Shown(std::string(kScreen) + b)) s += std::string(s.empty() ? "" : " ") + b;
    return s;
  }
  void TapButton(const char* name) { Tap(std::string(kScreen) + name); }
  bool Reloaded() { return rt->activeScene().id != sceneId; }
  int StarSounds() {
    int n = 0;
    for (const auto& p : engine::Audio::Playing()) n += p.clip == "star";
    return n;
  }
  std::string InterstitialUnit() { return game::AdsManager::Instance()->interstitialAdUnitId; }

  LevelManager* lm = nullptr;
  ResultPanel* screen = nullptr;
  std::shared_ptr<ScriptedAdvertClient> client;
  int sceneId = 0;

 private:
  bool started_ = false;
};

TEST_F(ResultTest, AWinIsRatedByTheBulletsLeft) {
  struct Case {
    int left;
    int stars;
    const char* title;
  };
  // Five bullets, three of them regular.
  const Case cases[] = {
      {5, 3, "Perfect"}, {3, 3, "Perfect"}, {2, 2, "Great"}, {1, 1, "Good"}, {0, 1, "Good"}};
  int level = 0, total = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    StartLevel(level, 6);
    Win(c.left);
    Settle();
    EXPECT_EQ(Title(), c.title);
    EXPECT_EQ(Buttons(), "NextButton");
    EXPECT_EQ(StarsOnScreen(), c.stars);
    total += c.stars;
    EXPECT_EQ(Record().levelsStars[level], c.stars);
    EXPECT_EQ(Record().stars, total);
    EXPECT_EQ(StoredRecord()["stars"], total);
    ++level;
  }
}

TEST_F(ResultTest, StarsComeOneByOneInRealTimeWithTheirSound) {
  StartLevel(0);
  Win(5);
  engine::Time::SetTimeScale(0);  // the reveal does not wait for game time
  RunSeconds(0.35);
  EXPECT_EQ(StarsOnScreen(), 0);
  RunSeconds(0.1);
  EXPECT_EQ(StarsOnScreen(), 1);
  EXPECT_EQ(StarSounds(), 1);
  RunSeconds(0.3);
  EXPECT_EQ(StarsOnScreen(), 2);
  RunSeconds(0.3);
  EXPECT_EQ(StarsOnScreen(), 3);
  RunSeconds(1);
  EXPECT_EQ(StarsOnScreen(), 3);
}

TEST_F(ResultTest, AWinOpensTheNextLevelAndOnlyABetterRatingIsKept) {
  StartLevel(0);
  EXPECT_FALSE(Record().levelsOpen[1]);
  Win(5);
  EXPECT_TRUE(Record().levelsOpen[1]);
  EXPECT_EQ(StoredRecord()["levelsOpen"][1], true);
  EXPECT_EQ(Record().levelsStars[0], 3);

  // Played again with fewer stars: the lower rating is shown, the best is kept.
  StartLevel(0);
  Win(1);
  Settle();
  EXPECT_EQ(Title(), "Good");
  EXPECT_EQ(StarsOnScreen(), 1);
  EXPECT_EQ(Record().levelsStars[0], 3);
  EXPECT_EQ(Record().stars, 3);
  EXPECT_EQ(StoredRecord()["levelsStars"][0], 3);
  EXPECT_EQ(StoredRecord()["stars"], 3);
}

TEST_F(ResultTest, TheLastLevelOpensNothingAndNextContinuesWithTheFirst) {
  StartLevel(2);
  const std::vector<bool> open = Record().levelsOpen;
  Win(5);
  Settle();
  EXPECT_EQ(Record().levelsOpen, open);
  TapButton("NextButton");  // no advert is ready: at once
  Frames(1);
  EXPECT_TRUE(Reloaded());
  EXPECT_EQ(Record().curLevel, 0);
  EXPECT_EQ(StoredRecord()["curLevel"], 0);
}

TEST_F(ResultTest, ThePauseScreenChangesNothingAndContinueClosesIt) {
  StartLevel(0);
  const nlohmann::json before = StoredRecord();
  Pause();
  Settle();
  EXPECT_EQ(Title(), "Pause");
  EXPECT_EQ(Buttons(), "ContinueButton");
  EXPECT_EQ(StarsOnScreen(), 0);
  EXPECT_EQ(StoredRecord(), before);

  TapButton("ContinueButton");
  EXPECT_FALSE(lm->Paused());
  RunSeconds(0.5);
  game::UIPanel* panel = lm->resultPanel.get();
  EXPECT_EQ(panel->PanelRect->anchoredPosition(), panel->initialPos);
  EXPECT_EQ(Record().levelsOpen[1], false);
}

TEST_F(ResultTest, ALossOffersTheSkipAndRecordsNothing) {
  StartLevel(0);
  const nlohmann::json before = StoredRecord();
  Lose();
  Settle();
  EXPECT_EQ(Title(), "Fail");
  EXPECT_EQ(Buttons(), "SkipButton");
  EXPECT_EQ(StarsOnScreen(), 0);
  EXPECT_EQ(StoredRecord(), before);
}

TEST_F(ResultTest, MenuRestartAndNextWaitForTheInterstitialToClose) {
  struct Way {
    const char* button;
    bool saves;  // the press itself stores the record
  };
  UseAdverts(true, false);
  for (Way w : {Way{"MenuButton", true}, Way{"RestartButton", true}, Way{"NextButton", false}}) {
    SCOPED_TRACE(w.button);
    StartLevel(1);
    Win(5);
    Settle();
    const int shows = static_cast<int>(client->Count("Show interstitial " + InterstitialUnit()));
    TapButton(w.button);
    EXPECT_EQ(client->Count("Show interstitial " + InterstitialUnit()), shows + 1u);
    if (w.saves) {
      EXPECT_EQ(StoredRecord()["curLevel"], 1);
    }
    RunSeconds(1);
    EXPECT_FALSE(Reloaded());
    EXPECT_EQ(rt->activeScene().name, "result_level");

    client->events.interstitialClosed(InterstitialUnit());
    Frames(1);
    if (std::string(w.button) == "MenuButton") {
      EXPECT_EQ(rt->activeScene().name, "LevelSelect");
    } else {
      EXPECT_TRUE(Reloaded());
      EXPECT_EQ(Record().curLevel, std::string(w.button) == "NextButton" ? 2 : 1);
    }
  }
}

TEST_F(ResultTest, WithAdvertsOffTheWaysOutActAtOnce) {
  UseAdverts(true, true);
  StartLevel(0);
  Record().noAds = true;
  Win(5);
  Settle();
  TapButton("NextButton");
  Frames(1);
  EXPECT_TRUE(Reloaded());
  EXPECT_EQ(Record().curLevel, 1);

  Record().noAds = false;
  game::GameManager::Instance()->TestMode = true;
  StartLevel(1);
  Win(5);
  Settle();
  TapButton("MenuButton");
  Frames(1);
  EXPECT_EQ(rt->activeScene().name, "LevelSelect");
  EXPECT_EQ(client->Count("Show interstitial " + InterstitialUnit()), 0u);
}

TEST_F(ResultTest, SkippingALostLevelWaitsForTheReward) {
  UseAdverts(false, true);
  StartLevel(0);
  Lose();
  Settle();
  const std::string unit = game::AdsManager::Instance()->rewardedAdUnitId;
  TapButton("SkipButton");
  EXPECT_EQ(client->Count("Show rewarded " + unit), 1u);
  // Closed before the reward: nothing.
  client->events.rewardedClosed(unit);
  RunSeconds(0.5);
  EXPECT_FALSE(Reloaded());
  EXPECT_FALSE(Record().levelsOpen[1]);

  TapButton("SkipButton");
  client->events.rewardGranted(unit, "skip", 1);
  Frames(1);
  EXPECT_TRUE(Reloaded());
  EXPECT_TRUE(Record().levelsOpen[1]);
  EXPECT_EQ(Record().curLevel, 1);
  EXPECT_EQ(StoredRecord()["levelsOpen"][1], true);
  EXPECT_EQ(StoredRecord()["curLevel"], 1);
  EXPECT_EQ(Record().levelsStars[0], 0);  // a skip earns no stars

  // The last level: nothing to open, play goes on with the first.
  StartLevel(2);
  const std::vector<bool> open = Record().levelsOpen;
  Lose();
  Settle();
  TapButton("SkipButton");
  client->events.rewardGranted(unit, "skip", 1);
  Frames(1);
  EXPECT_EQ(Record().levelsOpen, open);
  EXPECT_EQ(Record().curLevel, 0);
}

TEST_F(ResultTest, SkipWithNoRewardedAdvertReadyOnlyClicks) {
  UseAdverts(false, false);
  StartLevel(0);
  Lose();
  Settle();
  TapButton("SkipButton");
  bool clicked = false;
  for (const auto& p : engine::Audio::Playing()) clicked |= p.clip == "click";
  EXPECT_TRUE(clicked);
  RunSeconds(1);
  EXPECT_FALSE(Reloaded());
  EXPECT_FALSE(Record().levelsOpen[1]);
  EXPECT_EQ(client->Count("Show rewarded " + game::AdsManager::Instance()->rewardedAdUnitId), 0u);
}

TEST_F(ResultTest, ShowingTheScreenAgainReplacesItsStars) {
  StartLevel(0);
  Win(4);
  Settle();
  ASSERT_EQ(StarsOnScreen(), 3);
  screen->NoAdsClick();
  Settle();
  EXPECT_EQ(StarsOnScreen(), 3);
  EXPECT_EQ(Record().stars, 3);
}

TEST_F(ResultTest, WhatThePlayerSeesAfterAWin) {
  StartLevel(0);
  Win(2);
  Settle();
  const engine::Image image = Picture("result_win.png");
  const engine::Color gold{0xff / 255.f, 0xd2 / 255.f, 0x3f / 255.f, 1};
  const engine::Color empty{0x4a / 255.f, 0x4e / 255.f, 0x69 / 255.f, 1};
  const engine::Color orange{0xff / 255.f, 0xb7 / 255.f, 0x03 / 255.f, 1};
  const engine::Color blue{0x21 / 255.f, 0x9e / 255.f, 0xbc / 255.f, 1};
  EXPECT_EQ(Title(), "Great");
  // Two gold stars over the first two slots, the third slot empty.
  EXPECT_TRUE(Near(ColourAt(image, std::string(kScreen) + "StarSlots/Slot1", {0, -10}), gold));
  EXPECT_TRUE(Near(ColourAt(image, std::string(kScreen) + "StarSlots/Slot2", {0, -10}), gold));
  EXPECT_TRUE(Near(ColourAt(image, std::string(kScreen) + "StarSlots/Slot3", {0, -10}), empty));
  EXPECT_TRUE(Near(ColourAt(image, std::string(kScreen) + "NextButton", {-140, -16}), orange));
  EXPECT_TRUE(Near(ColourAt(image, std::string(kScreen) + "MenuButton", {-30, -30}), blue));

  UseLanguage("ru_RU.UTF-8");
  StartLevel(0);
  Win(5);
  Settle();
  EXPECT_EQ(Title(), "Идеально");
  Picture("result_win_ru.png");
  StartLevel(0);
  Lose();
  Settle();
  Picture("result_fail_ru.png");
}

}  // namespace

namespace {

// From the level grid into the shipped level scene and through its result screen.
TEST_F(ResultTest, TheShippedLevelSceneShowsThisScreen) {
  Open("LevelSelect");
  StartWith(screens_testing::Catalogue(3));
  Tap("Canvas/LevelWindow/Levels/LvlButton");
  Frames(1);
  ASSERT_EQ(rt->activeScene().name, "LevelScene");
  Frames(1);
  lm = LevelManager::Instance();
  screen = engine::FindFirst<ResultPanel>();
  ASSERT_NE(lm, nullptr);
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->parentUIPanel.get(), lm->resultPanel.get());
  sceneId = rt->activeScene().id;

  Win(5);
  Settle();
  EXPECT_EQ(Title(), "Perfect");
  EXPECT_EQ(StarsOnScreen(), 3);
  Picture("level_scene_result.png");
  // The scene's own gateway has had its interstitial loaded since the level began: the
  // next level waits behind it until the player closes it.
  auto* house = dynamic_cast<game::HouseAdvertClient*>(&game::Adverts());
  ASSERT_NE(house, nullptr);
  Tap("Canvas/ResultPanel/Result/NextButton");
  Frames(2);
  ASSERT_NE(house->card(), nullptr) << "no advert between the press and the next level";
  EXPECT_FALSE(Reloaded());
  Picture("level_scene_interstitial.png");
  Tap("AdCard/Close");
  Frames(2);
  EXPECT_EQ(house->card(), nullptr);
  EXPECT_TRUE(Reloaded());
  EXPECT_EQ(rt->activeScene().name, "LevelScene");
  EXPECT_EQ(Record().curLevel, 1);
}

}  // namespace
