// The advertising gateway against the scripted client: what it asks the client, when
// the screens' actions run, and how failed loads are retried.

#include "support/game/scripted_advert_client.hpp"
#include "game/services/ads_manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/scene/resources.hpp"
#include "game/base/game_manager.hpp"
#include "game/services/advert_host.hpp"
#include "game/progress/player_data.hpp"
#include "game/services/service_settings.hpp"
#include "support/test_runtime.hpp"

namespace {

using game::AdsManager;
using game::ScriptedAdvertClient;

// Fixture around a scripted client that records the calls it gets and raises nothing by itself.
// Tests play the advert network by calling the handlers in `client->events` by hand.
class AdsTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The test data supplies the unit names such as "test-interstitial" that the expected calls
    // contain.
    rt->SetAssetsDir(std::string(RICOSHOT_TEST_DATA_DIR) + "/game/services");
    engine::Resources::ClearCache();
    game::ServiceSettings::Reload();
    client = std::make_shared<ScriptedAdvertClient>();
    // Installed before any test asks for the manager, whose set-up in the first frame talks to
    // this client.
    game::SetAdvertClient(client);
  }
  void TearDown() override {
    game::SetAdvertClient(nullptr);
    RuntimeTest::TearDown();
  }
  // A manager that has run its set-up and seen the client start.
  AdsManager* Started() {
    // The frame lets the manager's set-up run before `started` is called. The calls are cleared
    // last, so a test sees only what it causes itself. Asking again within a test is allowed, and
    // loops over cases do so to begin with an empty call list.
    AdsManager* m = AdsManager::Instance();
    Frames(1);
    client->events.started();
    client->calls.clear();
    return m;
  }

  std::shared_ptr<ScriptedAdvertClient> client;
  int runs = 0;
  // Counts its runs in `runs`, so tests can tell not at all, once and twice apart.
  std::function<void()> action = [this] { ++runs; };
};

TEST_F(AdsTest, StartsTheClientWithTheConfiguredKeyThenLoadsBothKindsAndTheBanner) {
  struct Case {
    bool testMode;
    bool bannerShown;
  };
  for (Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.testMode ? "test mode" : "normal build");
    // Set before the manager is made, so the whole set-up runs under this mode.
    game::GameManager::Instance()->TestMode = c.testMode;
    AdsManager* m = AdsManager::Instance();
    Frames(1);
    // Nothing is loaded until the client says it has started.
    EXPECT_EQ(client->calls, (std::vector<std::string>{"Key TEST_MEDIATION_KEY", "Start"}));
    EXPECT_EQ(m->interstitialAdUnitId, "test-interstitial");
    EXPECT_EQ(m->iOSRewardedAdUnitId, "IOS_REWARDED_AD_UNIT_ID");  // the placeholder stays

    client->calls.clear();
    client->events.started();
    std::vector<std::string> expected = {"Load interstitial test-interstitial",
                                         "Load rewarded test-rewarded", "Create banner test-banner",
                                         "Banner colour test-banner"};
    // Test mode still creates and colours the banner and leaves out only the showing.
    if (c.bannerShown) expected.push_back("Show banner test-banner");
    EXPECT_EQ(client->calls, expected);
    EXPECT_EQ(client->bannerVisible, c.bannerShown);

    // The next case needs a manager that goes through set-up again. Destroying this one and
    // running a frame makes Instance() build a new one, while the client is shared and has to be
    // reset by hand.
    engine::Destroy(&m->gameObject());
    Frames(1);
    client->calls.clear();
    client->bannerVisible = false;
  }
}

TEST_F(AdsTest, SuppressedInterstitialRunsTheActionAtOnceAndNeverAsksTheClient) {
  struct Case {
    const char* what;
    bool noAds, testMode;
  };
  for (Case c : {Case{"noAds", true, false}, Case{"TestMode", false, true}}) {
    SCOPED_TRACE(c.what);
    AdsManager* m = Started();
    // Both flags are written in each case, so the first case's noAds does not carry over and hide
    // a failure of the second.
    game::PlayerData::Instance()->noAds = c.noAds;
    game::GameManager::Instance()->TestMode = c.testMode;
    // With an advert ready, only the suppression can explain why the client is not asked.
    client->interstitialReady = true;
    runs = 0;
    m->ShowInterstitialAd("ResultPanel", action);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(client->calls.empty()) << client->calls.front();
    // The placement is recorded even when the advert is suppressed.
    EXPECT_EQ(m->currentPlacement, "ResultPanel");
  }
}

TEST_F(AdsTest, InterstitialWithNothingReadyRunsTheActionAtOnce) {
  AdsManager* m = Started();
  m->ShowInterstitialAd("restart", action);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(client->Count("Show interstitial test-interstitial"), 0u);
}

TEST_F(AdsTest, ShownInterstitialRunsTheActionOnlyWhenItClosesOrFailsToShow) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the endings capture nothing; each gets the
    // client's events when called.
    void (*end)(game::AdvertEvents&);
  };
  const Case cases[] = {
      {"closed", [](game::AdvertEvents& e) { e.interstitialClosed("test-interstitial"); }},
      {"failed to show",
       [](game::AdvertEvents& e) { e.interstitialFailedToShow("test-interstitial", -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdsManager* m = Started();
    client->interstitialReady = true;
    runs = 0;
    m->ShowInterstitialAd("ResultPanel", action);
    EXPECT_EQ(client->calls, (std::vector<std::string>{"Show interstitial test-interstitial"}));
    client->events.interstitialShown("test-interstitial");
    // Half a second at 60 frames a second without an ending: the action must not run on being
    // shown or after a time.
    Frames(30);
    EXPECT_EQ(runs, 0);
    c.end(client->events);
    EXPECT_EQ(runs, 1);
    // One reload when it appeared, one when it went.
    EXPECT_EQ(client->Count("Load interstitial test-interstitial"), 2u);
  }
}

TEST_F(AdsTest, ClientErrorsAreLoggedAndTheInterstitialActionStillRunsOnce) {
  AdsManager* m = Started();
  client->interstitialReady = client->rewardedReady = true;
  // Makes the client throw from inside its show calls, so no closed or failed event will follow to
  // run the action.
  client->throwOnShow = true;
  testing_support::LogCapture log;
  m->ShowInterstitialAd("ResultPanel", action);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(log.Contains("Failed to Show Interstitial"));

  m->ShowRewardedVideoAd("ResultPanel", action);
  // Still 1 from the interstitial. A rewarded action is earned by the reward, so a show that
  // throws must not run it.
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(log.Contains("Failed to Show Rewarded"));
}

TEST_F(AdsTest, RewardedWithNothingReadyDoesNothingAtAll) {
  AdsManager* m = Started();
  int earlier = 0;
  client->rewardedReady = true;
  m->ShowRewardedVideoAd("ResultPanel", [&] { ++earlier; });
  // The first advert closes without a reward, which leaves its action stored and not yet run.
  client->events.rewardedClosed("test-rewarded");
  client->rewardedReady = false;
  client->calls.clear();

  m->ShowRewardedVideoAd("ResultPanel", action);
  EXPECT_TRUE(client->calls.empty());
  // The stored action is still the last shown advert's, not this request's.
  client->events.rewardGranted("test-rewarded", "reward", 1);
  // A request with nothing ready must not replace the stored action, so the late reward runs the
  // earlier one.
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(earlier, 1);
}

TEST_F(AdsTest, RewardedActionRunsOnTheRewardNotOnClosing) {
  AdsManager* m = Started();
  game::PlayerData::Instance()->noAds = true;  // rewarded adverts ignore it
  client->rewardedReady = true;
  m->ShowRewardedVideoAd("ResultPanel", action);
  EXPECT_EQ(client->calls, (std::vector<std::string>{"Show rewarded test-rewarded"}));
  client->events.rewardedShown("test-rewarded");
  EXPECT_EQ(runs, 0);
  client->events.rewardGranted("test-rewarded", "reward", 1);
  EXPECT_EQ(runs, 1);
  client->events.rewardedClosed("test-rewarded");
  EXPECT_EQ(runs, 1);
  // The whole sequence of shown, reward and closed leads to a single reload.
  EXPECT_EQ(client->Count("Load rewarded test-rewarded"), 1u);
}

TEST_F(AdsTest, AFailingActionIsLoggedAndTheManagerGoesOn) {
  AdsManager* m = Started();
  client->interstitialReady = true;
  // The action is stored while the advert is up and throws only when the close event below runs
  // it.
  m->ShowInterstitialAd("ResultPanel", [] { throw std::runtime_error("scene is gone"); });
  testing_support::LogCapture log;
  client->events.interstitialClosed("test-interstitial");
  EXPECT_TRUE(log.Contains("scene is gone"));
  // The reload still happens although the action threw in the same event.
  EXPECT_EQ(client->Count("Load interstitial test-interstitial"), 1u);

  client->interstitialReady = false;
  m->ShowInterstitialAd("ResultPanel", action);
  // With nothing ready the new action runs at once, which shows that the failed one has not
  // blocked later requests.
  EXPECT_EQ(runs, 1);
}

TEST_F(AdsTest, FailedLoadsRetryAfterTwoFourAndEightGameSecondsUntilALoadSucceeds) {
  AdsManager* m = Started();
  const double dt = 0.05;
  // Game seconds until the next "Load interstitial", at most `limit`.
  auto secondsToReload = [&](double limit) {
    // Counts from the loads already made, so the helper can be used again after each failure. If
    // no load comes it returns about `limit`, which fails the comparison.
    size_t before = client->Count("Load interstitial test-interstitial");
    double t = 0;
    while (client->Count("Load interstitial test-interstitial") == before && t < limit) {
      Frames(1, dt);
      t += dt;
    }
    return t;
  };
  // The wait is 2 to the power of the failure count: the first failure gives 2 s, the second 4 s,
  // the third 8 s.
  for (double expected : {2.0, 4.0, 8.0}) {
    client->events.interstitialLoadFailed("test-interstitial", 204);
    // The reload can only be seen at the end of a frame, so the result may be off by one step of
    // 0.05 s, plus a little for rounding in the sum.
    EXPECT_NEAR(secondsToReload(20), expected, dt + 1e-6);
  }
  EXPECT_EQ(m->retryAttempt, 3);
  // A load of the other kind resets the shared count.
  client->events.rewardedLoaded("test-rewarded");
  EXPECT_EQ(m->retryAttempt, 0);
  client->events.interstitialLoadFailed("test-interstitial", 204);
  EXPECT_NEAR(secondsToReload(20), 2.0, dt + 1e-6);

  // Rewarded failures count on the same number and reload their own kind; a paused
  // game holds the reload.
  client->events.rewardedLoadFailed("test-rewarded", 204);
  // The interstitial failure just before counted as 1, so this is the second and its wait is 4 s.
  EXPECT_EQ(m->retryAttempt, 2);
  engine::Time::SetTimeScale(0);
  // 10 s of frames, well past the 4 s wait, yet none of it counts as game time at scale 0.
  Frames(200, dt);
  EXPECT_EQ(client->Count("Load rewarded test-rewarded"), 0u);
  engine::Time::SetTimeScale(1);
  // 80 frames make up the 4 s, and one more allows for rounding.
  Frames(static_cast<int>(4.0 / dt) + 1, dt);
  EXPECT_EQ(client->Count("Load rewarded test-rewarded"), 1u);
}

TEST_F(AdsTest, ASecondManagerInALaterSceneRemovesItselfAndTheFirstKeepsItsSettings) {
  AdsManager* first = AdsManager::Instance();
  // Changed before the first frame, so set-up has not run yet and hands this key to the client.
  first->mediationKey = "kept";
  // A Ref turns false once its object is destroyed, so it can still be tested after the frame,
  // when a plain pointer would dangle.
  engine::Ref<engine::Object> other = engine::CreateObject("AdsManager");
  other->AddComponent<AdsManager>();
  Frames(1);
  EXPECT_FALSE(other);
  EXPECT_EQ(AdsManager::Instance(), first);
  // The second manager removes itself without starting the client again or passing it a key.
  EXPECT_EQ(client->Count("Start"), 1u);
  EXPECT_EQ(client->Count("Key kept"), 1u);
}

}  // namespace
