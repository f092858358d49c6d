// The house-advert client on the real card and banner templates: its delays in real
// time, its fill and failure rates from its own seeded generator, the cards a player
// sees and closes, the rewarded countdown and the banner strip.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/resources.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/localization/localization_manager.hpp"
#include "game/services/advert_host.hpp"
#include "game/services/house_advert_client.hpp"
#include "game/services/ads_manager.hpp"
#include "game/services/service_settings.hpp"
#include "render/offscreen_fixture.hpp"
#include "support/test_runtime.hpp"

namespace {

using game::HouseAdvertClient;
using game::HouseAdvertSettings;

// Points the runtime at the game's real assets. The directory is set first, then the resource
// cache is emptied and the service settings are read again, so a test does not go on with what an
// earlier directory supplied.
void UseGameAssets(engine::Runtime& rt) {
  rt.SetAssetsDir(RICOSHOT_ASSETS_DIR);
  engine::Resources::ClearCache();
  game::ServiceSettings::Reload();
}

// Every event the client raises, as text, in order.
std::vector<std::string>& Record(HouseAdvertClient& c, std::vector<std::string>& log) {
  // `e` refers to the client's own event table, and each handler holds `log` by reference, so the
  // log must outlive the last event the client raises. Interstitial and rewarded handlers write
  // the same words, and a test tells them apart only by the unit name, as in "loaded i" and
  // "loaded r".
  auto& e = c.events;
  e.started = [&log] { log.push_back("started"); };
  e.interstitialLoaded = [&log](const std::string& u) { log.push_back("loaded " + u); };
  e.interstitialLoadFailed = [&log](const std::string& u, int code) {
    log.push_back("load failed " + u + " " + std::to_string(code));
  };
  e.interstitialShown = [&log](const std::string& u) { log.push_back("shown " + u); };
  e.interstitialClosed = [&log](const std::string& u) { log.push_back("closed " + u); };
  e.interstitialFailedToShow = [&log](const std::string& u, int code) {
    log.push_back("failed to show " + u + " " + std::to_string(code));
  };
  e.rewardedLoaded = [&log](const std::string& u) { log.push_back("loaded " + u); };
  e.rewardedLoadFailed = [&log](const std::string& u, int code) {
    log.push_back("load failed " + u + " " + std::to_string(code));
  };
  e.rewardedShown = [&log](const std::string& u) { log.push_back("shown " + u); };
  e.rewardedClosed = [&log](const std::string& u) { log.push_back("closed " + u); };
  e.rewardedFailedToShow = [&log](const std::string& u, int code) {
    log.push_back("failed to show " + u + " " + std::to_string(code));
  };
  // The text is unit, reward label, amount: unit "r" granting 1 of "reward" reads "reward r reward
  // 1".
  e.rewardGranted = [&log](const std::string& u, const std::string& label, int n) {
    log.push_back("reward " + u + " " + label + " " + std::to_string(n));
  };
  e.bannerClicked = [&log](const std::string& u) { log.push_back("banner clicked " + u); };
  return log;
}

// Settings with short delays and, unless told otherwise, every load filled and no show failing. At
// 60 frames a second the client starts after 30 frames and a load takes 60. The fixed seed makes
// the draws repeat from run to run.
HouseAdvertSettings Quick(float fill = 1, float failure = 0) {
  HouseAdvertSettings s;
  s.startDelay = 0.5f;
  s.loadDelay = 1.0f;
  s.fillRate = fill;
  s.failureRate = failure;
  s.rewardSeconds = 3;
  s.seed = 11;
  return s;
}

// Corners 0 and 2 lie diagonally opposite, so their average is the middle: (0, 0) and (200, 60)
// give (100, 30). Tests pass the result to Click as a pointer position. The object must carry a
// UiRect.
engine::Vec2 Centre(engine::Object& o) {
  engine::Vec3 c[4];
  o.GetComponent<engine::UiRect>()->GetWorldCorners(c);
  return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

// Fixture that drives one client by frames alone and reads back what it raised from `events`. The
// client is made by each test, not by SetUp, so that tests can choose the settings.
class HouseAdsTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    UseGameAssets(*rt);
  }
  // Handlers are attached before anyone can call Start, so the "started" event is recorded too. A
  // former client is replaced, but `events` keeps its lines.
  void MakeClient(HouseAdvertSettings s) {
    client = std::make_unique<HouseAdvertClient>(s);
    Record(*client, events);
  }
  // A started client; events so far forgotten.
  void Started(HouseAdvertSettings s = Quick()) {
    MakeClient(s);
    client->Start();
    // The extra 0.05 s carries the run past the start delay: with 0.5 s that makes 33 frames,
    // where 30 would end right on the limit.
    RunReal(s.startDelay + 0.05);
    events.clear();
  }
  // Frames covering `seconds` of real time, the game paused throughout.
  void RunReal(double seconds) {
    // The scale stays at 0 after the call, so the rest of the test runs paused too unless it sets
    // the scale again.
    engine::Time::SetTimeScale(0);
    // Assumes 60 frames a second and adds one half to round to the nearest frame: 1.05 s gives 63
    // frames, 0.15 s gives 9.
    Frames(static_cast<int>(seconds * 60 + 0.5));
  }
  // Press and release each get a frame of their own, so the UI sees two separate changes of the
  // pointer. A click therefore also advances time by two frames.
  void Click(engine::Vec2 p) {
    engine::Input::InjectPointer(p, true);
    Frames(1);
    engine::Input::InjectPointer(p, false);
    Frames(1);
  }
  void TearDown() override {
    // The gateway test installs a client globally; it is taken out while the runtime still exists.
    game::SetAdvertClient(nullptr);
    RuntimeTest::TearDown();
  }
  // Needs a card on screen, since card() is followed without a check. A test that holds its own
  // client passes it in, because the fixture's `client` is then null.
  engine::Object& CloseButton(const HouseAdvertClient* c = nullptr) {
    return (c ? c : client.get())->card()->transform().Find("Close")->gameObject();
  }

  std::unique_ptr<HouseAdvertClient> client;
  std::vector<std::string> events;
};

TEST_F(HouseAdsTest, StartsAndLoadsAfterTheirDelaysInRealTimeWhileTheGameIsPaused) {
  MakeClient(Quick());
  // A load asked for before Start is not kept for later: it fails with -1, and after the start the
  // unit has to be requested again.
  client->LoadInterstitial("i");
  RunReal(0.1);
  EXPECT_EQ(events, (std::vector<std::string>{"load failed i -1"}));  // not started yet
  events.clear();

  client->Start();
  // 24 frames stay short of the 0.5 s start delay; the 9 frames of the next run bring the total to
  // 33, or 0.55 s.
  RunReal(0.4);
  EXPECT_TRUE(events.empty());
  RunReal(0.15);
  EXPECT_EQ(events, (std::vector<std::string>{"started"}));

  client->LoadInterstitial("i");
  client->LoadInterstitial("i");  // the same request
  client->LoadRewarded("r");
  // 54 frames are under the 1 s load delay, and the 9 that follow make 1.05 s. Both kinds were
  // requested together and so arrive in the same run, in the order of the requests.
  RunReal(0.9);
  EXPECT_FALSE(client->IsInterstitialReady("i"));
  RunReal(0.15);
  EXPECT_EQ(events, (std::vector<std::string>{"started", "loaded i", "loaded r"}));
  EXPECT_TRUE(client->IsInterstitialReady("i"));
  EXPECT_TRUE(client->IsRewardedReady("r"));
  // Readiness is kept per kind: a unit loaded as an interstitial is not ready as a rewarded
  // advert.
  EXPECT_FALSE(client->IsRewardedReady("i"));
}

TEST_F(HouseAdsTest, FillRateDecidesLoadsFromItsOwnSeededGenerator) {
  // Runs a fresh client with the given fill rate and seed and returns one character per unit, '1'
  // for filled and '0' for not, so that two runs can be compared as strings.
  auto outcomes = [this](float fill, uint32_t seed) {
    HouseAdvertSettings s = Quick(fill);
    s.seed = seed;
    Started(s);
    std::string o;
    for (int i = 0; i < 200; ++i) {
      // Each request needs its own unit name, because repeated loads of one unit count as a single
      // request and would give fewer than 200 draws.
      client->LoadInterstitial("i" + std::to_string(i));
    }
    RunReal(1.05);
    for (int i = 0; i < 200; ++i)
      o += client->IsInterstitialReady("i" + std::to_string(i)) ? '1' : '0';
    return o;
  };
  // A copy of the shared generator's state taken before any client here runs; the last check
  // compares against it.
  const engine::RandomState shared = rt->random();
  std::string a = outcomes(0.3f, 5), b = outcomes(0.3f, 5), c = outcomes(0.3f, 6);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  auto filled = std::count(a.begin(), a.end(), '1');
  // A rate of 0.3 over 200 loads gives about 60 fills. The limits leave 20 on either side, and as
  // the seed is fixed the count does not change between runs.
  EXPECT_GT(filled, 40);
  EXPECT_LT(filled, 80);
  // At the ends of the range the draw must not matter: 0 fills nothing and 1 fills everything.
  EXPECT_EQ(outcomes(0, 5), std::string(200, '0'));
  EXPECT_EQ(outcomes(1, 5), std::string(200, '1'));
  // The game's shared generator went on as if the adverts did not exist.
  engine::RandomState untouched = shared;
  // The next numbers agree only if nothing has been drawn from the shared generator since the copy
  // was made.
  EXPECT_EQ(rt->random().NextU32(), untouched.NextU32());
}

TEST_F(HouseAdsTest, AnInterstitialCardCoversTheGameUntilItsCloseButtonIsPressed) {
  // The game's own button under the whole screen.
  engine::Object* game = engine::CreateObject("GameCanvas");
  game->AddComponent<engine::Canvas>();
  engine::Object* under = engine::CreateObject("Under", &game->transform());
  auto* r = under->AddComponent<engine::UiRect>();
  // Anchors from corner to corner with no extra size stretch the button over its whole canvas, so
  // a press that got past the card would be counted wherever it landed.
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->sizeDelta = {0, 0};
  under->AddComponent<engine::UiImage>();
  int gamePresses = 0;
  under->AddComponent<engine::UiButton>()->AddListener([&] { ++gamePresses; });

  Started();
  client->LoadInterstitial("i");
  RunReal(1.05);
  client->ShowInterstitial("i");
  EXPECT_TRUE(events.size() == 1 && events[0] == "loaded i");  // shown comes from the frame
  Frames(1);
  ASSERT_NE(client->card(), nullptr);
  EXPECT_EQ(events.back(), "shown i");
  EXPECT_FALSE(client->IsInterstitialReady("i"));  // one show per load

  // Presses anywhere on the card never reach the game; a scene load keeps the card.
  const engine::Vec2 middle{640, 360};
  Click(middle);
  EXPECT_EQ(gamePresses, 0);
  // A move without a press must also count as over the UI.
  engine::Input::InjectPointerMove(middle);
  Frames(1);
  EXPECT_TRUE(engine::Ui::IsPointerOverUi());
  ASSERT_FALSE(rt->LoadSceneNow(std::string(RICOSHOT_TEST_DATA_DIR) +
                                "/game/services/scenes/MainMenu.json"));
  ASSERT_NE(client->card(), nullptr);

  // A second show while the card is up fails and leaves it alone.
  client->LoadInterstitial("i");
  // Loading goes on while a card is up and takes the usual 1 s.
  RunReal(1.05);
  client->ShowInterstitial("i");
  Frames(1);
  EXPECT_EQ(events.back(), "failed to show i -4");
  // A show refused with -4 does not use up the loaded advert, unlike the successful show above.
  EXPECT_TRUE(client->IsInterstitialReady("i"));

  Click(Centre(CloseButton()));
  // The card is gone by the end of the click's two frames, without waiting any longer.
  EXPECT_EQ(client->card(), nullptr);
  EXPECT_EQ(events.back(), "closed i");
  EXPECT_EQ(std::count(events.begin(), events.end(), "closed i"), 1);
}

TEST_F(HouseAdsTest, ShowsThatCannotHappenEndInFailedToShow) {
  struct Case {
    const char* what;
    float failure;
    bool load;
    const char* event;
  };
  // The codes tell the causes apart: -2 when the unit was never loaded, -3 when it was loaded but
  // the failure rate of 1 makes the show fail.
  for (Case c : {Case{"nothing loaded", 0, false, "failed to show i -2"},
                 Case{"every show fails", 1, true, "failed to show i -3"}}) {
    SCOPED_TRACE(c.what);
    Started(Quick(1, c.failure));
    if (c.load) client->LoadInterstitial("i");
    RunReal(1.05);
    // Drops the "loaded i" of the second case, so both cases expect a single event.
    events.clear();
    client->ShowInterstitial("i");
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{c.event}));
    EXPECT_EQ(client->card(), nullptr);
  }
}

TEST_F(HouseAdsTest, ARewardedCardCountsDownInRealTimeAndGrantsOnlyAtTheEnd) {
  engine::Object* words = engine::CreateObject("Words");
  // The countdown is compared word for word below, so the language has to be fixed first.
  words->AddComponent<game::LocalizationManager>()->SetLang("EN");

  Started();
  client->LoadRewarded("r");
  RunReal(1.05);
  events.clear();
  client->ShowRewarded("r");
  Frames(1);
  ASSERT_NE(client->card(), nullptr);
  auto* text =
      client->card()->transform().Find("Countdown")->gameObject().GetComponent<engine::UiText>();
  ASSERT_TRUE(text->gameObject().activeInHierarchy());
  EXPECT_EQ(text->text, "Reward in 3");
  RunReal(1.2);
  // About 1.2 s have passed and 1.8 s remain, shown as 2: the text rounds the remaining time up.
  EXPECT_EQ(text->text, "Reward in 2");
  // 102 more frames bring the total to about 2.9 s, just short of the 3 s reward time, so nothing
  // may be granted yet. The 12 frames after that cross the limit.
  RunReal(1.7);
  EXPECT_EQ(events, (std::vector<std::string>{"shown r"}));
  RunReal(0.2);
  // The reward comes before the close, and the card closes itself without a press.
  EXPECT_EQ(events, (std::vector<std::string>{"shown r", "reward r reward 1", "closed r"}));
  Frames(1);
  EXPECT_EQ(client->card(), nullptr);

  // Closed early: no reward, however long one waits.
  client->LoadRewarded("r");
  RunReal(1.05);
  events.clear();
  client->ShowRewarded("r");
  RunReal(1);
  Click(Centre(CloseButton()));
  // With the 1 s already waited this goes well past the 3 s reward time, so a countdown still
  // running after the close would show up as a reward.
  RunReal(4);
  EXPECT_EQ(events, (std::vector<std::string>{"shown r", "closed r"}));
}

TEST_F(HouseAdsTest, TheBannerIsAStripAlongTheBottomThatSurvivesSceneLoadsUntilHidden) {
  Started();
  // Showing a unit that was not created is ignored, and it is not remembered for a later
  // CreateBanner either, as the next check but one shows.
  client->ShowBanner("b");  // never created
  Frames(1);
  EXPECT_EQ(client->banner(), nullptr);

  client->CreateBanner("b", game::BannerPosition::BottomCenter);
  Frames(1);
  EXPECT_EQ(client->banner(), nullptr);  // hidden until shown
  client->ShowBanner("b");
  // The colour is set after the show call and still has to reach the strip by the next frame.
  client->SetBannerBackgroundColor("b", engine::Color{0.2f, 0.4f, 0.6f, 1});
  Frames(1);
  ASSERT_NE(client->banner(), nullptr);
  engine::Object& strip = client->banner()->transform().GetChild(0)->gameObject();
  EXPECT_EQ(strip.GetComponent<engine::UiImage>()->color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));
  engine::Vec3 c[4];
  strip.GetComponent<engine::UiRect>()->GetWorldCorners(c);
  EXPECT_FLOAT_EQ(c[0].x, 0);
  EXPECT_FLOAT_EQ(c[0].y, 0);
  // Corner 0 is the bottom left and corner 2 the top right, so these checks pin the strip to the
  // bottom edge at full width, with a height between 40 and 120.
  EXPECT_FLOAT_EQ(c[2].x, static_cast<float>(engine::Input::screenWidth()));
  EXPECT_GT(c[2].y, 40);
  EXPECT_LT(c[2].y, 120);

  // Half of the top right corner is the strip's middle only because its bottom left corner is at
  // (0, 0).
  Click({c[2].x * 0.5f, c[2].y * 0.5f});
  EXPECT_EQ(events.back(), "banner clicked b");
  ASSERT_FALSE(rt->LoadSceneNow(std::string(RICOSHOT_TEST_DATA_DIR) +
                                "/game/services/scenes/MainMenu.json"));
  EXPECT_NE(client->banner(), nullptr);
  client->HideBanner("b");
  Frames(1);
  EXPECT_EQ(client->banner(), nullptr);
}

TEST(HouseAdvertSettingsTest, ReadsItsSectionAndKeepsDefaultsForBadValues) {
  testing_support::LogCapture log;
  HouseAdvertSettings s = HouseAdvertSettings::FromJson(
      nlohmann::json::parse(
          R"({"startDelay": 0.25, "loadDelay": -1, "fillRate": 1.5, "failureRate": 0.5,
                                "rewardSeconds": "five", "seed": 9, "cardTemplate": ""})"),
      "ads.json: house");
  EXPECT_FLOAT_EQ(s.startDelay, 0.25f);
  EXPECT_FLOAT_EQ(s.failureRate, 0.5f);
  EXPECT_EQ(s.seed, 9u);
  // Comparing with a default-built object keeps the test valid if the default values change.
  const HouseAdvertSettings d;
  EXPECT_FLOAT_EQ(s.loadDelay, d.loadDelay);
  EXPECT_FLOAT_EQ(s.fillRate, d.fillRate);
  EXPECT_FLOAT_EQ(s.rewardSeconds, d.rewardSeconds);
  EXPECT_EQ(s.cardTemplate, d.cardTemplate);
  // One line for each rejected value: a negative delay, a rate above 1, text in place of a number
  // and an empty template name. The three good values log nothing.
  EXPECT_EQ(log.lines.size(), 4u);
  for (const char* key : {"loadDelay", "fillRate", "rewardSeconds", "cardTemplate"})
    EXPECT_TRUE(log.Contains(std::string("ads.json: house: \"") + key)) << key;
}

// What a player sees: the interstitial card over a level.
class HouseAdsPictureTest : public testing_support::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    UseGameAssets(*rt);
  }
};

TEST_F(HouseAdsPictureTest, TheInterstitialCardFillsTheScreenWithTheIconAndTheCloseButton) {
  ASSERT_FALSE(rt->LoadSceneNow(std::string(RICOSHOT_TEST_DATA_DIR) + "/render/ui_scene.json"));
  engine::CreateObject("Words")->AddComponent<game::LocalizationManager>()->SetLang("EN");
  HouseAdvertClient client(Quick());
  client.Start();
  // Pausing must not hold the adverts back: at 60 frames a second the 40 frames below pass the 0.5
  // s start delay and the later 70 pass the 1 s load delay.
  engine::Time::SetTimeScale(0);
  Frames(40);
  client.LoadInterstitial("i");
  // The banner is put up only so that the pixel at (5, 5) can prove that the card covers it.
  client.CreateBanner("b", game::BannerPosition::BottomCenter);
  client.ShowBanner("b");
  Frames(70);
  client.ShowInterstitial("i");
  Frames(2);
  ASSERT_NE(client.card(), nullptr);
  Render();
  Save("house_interstitial_card.png");

  const engine::Color backdrop{0x1b / 255.f, 0x1c / 255.f, 0x2b / 255.f, 1};
  // Corners of the screen: the card's backdrop, not the scene's blue sky or the banner.
  EXPECT_COLOR(image.At(5, 200), backdrop);
  EXPECT_COLOR(image.At(kW - 5, 150), backdrop);
  // Image rows count from the bottom, so this point lies where the banner strip is.
  EXPECT_COLOR(image.At(5, 5), backdrop);
  // The icon's yellow bullet trail sits in the middle of the card, the close button's
  // blue disc at the top centre (the game keeps its own controls in the corners) and the
  // yellow "Advert" label at the top left.
  EXPECT_GT(CountNear(kW / 2 - 60, kH / 2 - 40, kW / 2 + 60, kH / 2 + 80,
                      {1, 0xd2 / 255.f, 0x3f / 255.f, 1}, 0.12f),
            20);
  // The tolerance of 0.12 takes in blended edge pixels, and the count asks for 200 of the 2304 in
  // this 48 by 48 square, since the disc need not fill it.
  EXPECT_GT(CountNear(kW / 2 - 24, kH - 64, kW / 2 + 24, kH - 16,
                      {0x21 / 255.f, 0x9e / 255.f, 0xbc / 255.f, 1}, 0.12f),
            200);
  EXPECT_GT(CountNear(12, kH - 38, 192, kH - 10, {1, 0xd2 / 255.f, 0x3f / 255.f, 1}, 0.12f), 1500);
}

}  // namespace

namespace {

TEST_F(HouseAdsPictureTest, TheRewardedCardCountsDownAndTheBannerLiesAlongTheBottom) {
  ASSERT_FALSE(rt->LoadSceneNow(std::string(RICOSHOT_TEST_DATA_DIR) + "/render/ui_scene.json"));
  engine::CreateObject("Words")->AddComponent<game::LocalizationManager>()->SetLang("RU");
  HouseAdvertClient client(Quick());
  client.Start();
  engine::Time::SetTimeScale(0);
  Frames(40);
  client.CreateBanner("b", game::BannerPosition::BottomCenter);
  client.ShowBanner("b");
  Frames(2);
  Render();
  Save("house_banner.png");
  // No background colour is set in this test, so the strip shows its default white.
  const engine::Color white{1, 1, 1, 1};
  EXPECT_COLOR(image.At(5, 18), white);
  EXPECT_COLOR(image.At(kW - 5, 30), white);
  EXPECT_FALSE(Near(image.At(5, 60), white));  // the scene above the strip

  client.LoadRewarded("r");
  Frames(70);
  client.ShowRewarded("r");
  Frames(2);
  ASSERT_NE(client.card(), nullptr);
  Render();
  Save("house_rewarded_card.png");
  // The countdown's white letters along the bottom of the card's backdrop.
  EXPECT_GT(CountNear(kW / 2 - 150, 12, kW / 2 + 150, 40, white, 0.15f), 150);
}

}  // namespace

namespace {

// The gateway and the house client together, as the result screen meets them.
TEST_F(HouseAdsTest, TheGatewayRunsTheScreensActionsAfterTheHouseCardsEvenWhilePaused) {
  auto house = std::make_shared<HouseAdvertClient>(Quick());
  // The client is installed before the manager is first asked for, so that the manager's set-up
  // finds it.
  game::SetAdvertClient(house);
  game::AdsManager* ads = game::AdsManager::Instance();
  // The 0.5 s start and the 1 s load add up to 1.5 s, which leaves half a second to spare.
  RunReal(2);  // started, both kinds loaded, banner up
  EXPECT_NE(house->banner(), nullptr);

  int menu = 0, skip = 0;
  ads->ShowInterstitialAd("ResultPanel", [&] { ++menu; });
  Frames(1);
  ASSERT_NE(house->card(), nullptr);
  // An interstitial has no countdown: after 3 s it is still up, and the screen's action waits for
  // the close button.
  RunReal(3);
  EXPECT_EQ(menu, 0);
  Click(Centre(CloseButton(house.get())));
  EXPECT_EQ(menu, 1);

  ads->ShowRewardedVideoAd("ResultPanel", [&] { ++skip; });
  Frames(1);
  ASSERT_NE(house->card(), nullptr);
  // About 2.5 s of the 3 s countdown; the following 0.6 s completes it, which both runs the action
  // and takes the card down.
  RunReal(2.5);
  EXPECT_EQ(skip, 0);
  RunReal(0.6);
  EXPECT_EQ(skip, 1);
  EXPECT_EQ(house->card(), nullptr);
  // Both reloaded while or after they were on screen.
  RunReal(1.1);
  EXPECT_TRUE(house->IsInterstitialReady(ads->interstitialAdUnitId));
  EXPECT_TRUE(house->IsRewardedReady(ads->rewardedAdUnitId));
}

}  // namespace
