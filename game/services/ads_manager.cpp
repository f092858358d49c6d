/*
 * Sets up the advertising client in OnStart and, once the client reports that it has started,
 * fills in its event handlers and asks for the first adverts. Screens hand in an action with each
 * request; it is kept in a member until the matching event runs it, or run at once where an
 * interstitial cannot be shown. The on-screen flag is raised after a show call and lowered by the
 * close and failure events, which also ask for the next advert.
 */
#include "game/services/ads_manager.hpp"

#include <cmath>
#include <exception>

#include "engine/core/log.hpp"
#include "game/base/game_manager.hpp"
#include "game/services/advert_host.hpp"
#include "game/progress/player_data.hpp"
#include "game/services/service_settings.hpp"

namespace game {

RICO_REGISTER(AdsManager)

AdsManager::AdsManager() {
  // With no engine running the settings are not read, and the defaults declared in the class
  // stand.
  if (!engine::Runtime::HasCurrent()) return;
  // The file replaces the placeholders; a scene's own values are read after this.
  const auto& j = ServiceSettings::File(ServiceSettings::kAdsFile);
  const std::string where = ServiceSettings::kAdsFile;
  ServiceSettings::Read(j, "useDebugger", useDebugger, where);
  ServiceSettings::Read(j, "mediationKey", mediationKey, where);
  ServiceSettings::Read(j, "androidInterstitialAdUnitId", androidInterstitialAdUnitId, where);
  ServiceSettings::Read(j, "androidRewardedAdUnitId", androidRewardedAdUnitId, where);
  ServiceSettings::Read(j, "androidBannerAdUnitId", androidBannerAdUnitId, where);
  ServiceSettings::Read(j, "iOSInterstitialAdUnitId", iOSInterstitialAdUnitId, where);
  ServiceSettings::Read(j, "iOSRewardedAdUnitId", iOSRewardedAdUnitId, where);
  ServiceSettings::Read(j, "iOSBannerAdUnitId", iOSBannerAdUnitId, where);
}

// An empty action is accepted, so callers pass theirs on unchecked. The second catch is for thrown
// values that do not derive from std::exception.
void AdsManager::Run(const std::function<void()>& action) {
  if (!action) return;
  try {
    action();
  } catch (const std::exception& e) {
    engine::LogError(e.what());
  } catch (...) {
    engine::LogError("an advert's action failed");
  }
}

bool AdsManager::TestMode() {
  return GameManager::Instance()->TestMode;
}

bool AdsManager::NoAds() {
  PlayerData* pd = PlayerData::Instance();
  // StartUp comes before the read, so that the flag is asked of a record that has been started,
  // however early this runs.
  pd->StartUp();
  return pd->noAds;
}

void AdsManager::OnUpdate() {
  // "No adverts" takes the banner away at once, whenever the record comes to say so.
  if (bannerShown_ && NoAds()) HideBanner();
}

bool AdsManager::AnyAdvertOnScreen() {
  const AdsManager* m = engine::FindFirst<AdsManager>();
  return m && m->advertOnScreen();
}

// A client that throws counts as not ready, so a caller gets an answer rather than an exception.
bool AdsManager::RewardedReady() {
  try {
    return Adverts().IsRewardedReady(rewardedAdUnitId);
  } catch (...) {
    return false;
  }
}

void AdsManager::OnStart() {
  // The units are copied before the client starts, because the load and show calls use only these
  // three members.
  interstitialAdUnitId = androidInterstitialAdUnitId;
  rewardedAdUnitId = androidRewardedAdUnitId;
  bannerAdUnitId = androidBannerAdUnitId;

  AdvertClient& client = Adverts();
  engine::Ref<AdsManager> self(this);
  // The handler is set before Start, so a client that reports its start straight away is heard. It
  // holds a Ref instead of `this`, and the check of get() makes an event that comes after the
  // manager is gone do nothing.
  client.events.started = [self] {
    if (AdsManager* m = self.get()) m->OnClientStarted();
  };
  client.SetAccountKey(mediationKey);
  client.Start();
}

void AdsManager::OnClientStarted() {
  if (useDebugger) Adverts().ShowDebugger();
  InitializeInterstitialAds();
  InitializeRewardedAds();
  InitializeBannerAds();
}

// ---------------------------------------------------------------- interstitials

void AdsManager::InitializeInterstitialAds() {
  // The handlers are assigned before the first load at the end of this method, so the result of
  // that load finds them in place.
  AdvertEvents& ev = Adverts().events;
  engine::Ref<AdsManager> self(this);
  ev.interstitialLoaded = [self](const std::string&) {
    if (AdsManager* m = self.get()) m->retryAttempt = 0;
  };
  ev.interstitialLoadFailed = [self](const std::string&, int) {
    if (AdsManager* m = self.get()) m->RetryLater("LoadInterstitial");
  };
  ev.interstitialShown = [self](const std::string&) {
    // The next one loads while this one is on screen.
    if (AdsManager* m = self.get()) m->LoadInterstitial();
  };
  ev.interstitialClicked = [self](const std::string&) {
    if (AdsManager* m = self.get()) m->LoadInterstitial();
  };
  ev.interstitialClosed = [self](const std::string&) {
    if (AdsManager* m = self.get()) {
      // The flag is lowered before the action runs: an action that opens another advert raises it
      // again, and lowering it afterwards would wipe that out.
      m->advertOnScreen_ = false;
      m->LoadInterstitial();
      Run(m->interstitialCallback);
    }
  };
  // A failure to show ends the same way as a close, action included; otherwise the player's press
  // on a menu or restart button would lead nowhere.
  ev.interstitialFailedToShow = [self](const std::string&, int) {
    if (AdsManager* m = self.get()) {
      m->advertOnScreen_ = false;
      m->LoadInterstitial();
      Run(m->interstitialCallback);
    }
  };
  LoadInterstitial();
}

void AdsManager::LoadInterstitial() {
  Adverts().LoadInterstitial(interstitialAdUnitId);
}

void AdsManager::ShowInterstitialAd(const std::string& placement, std::function<void()> callback) {
  // Stored before the client is asked to show anything, because the close and failure handlers
  // take the action from this member.
  interstitialCallback = callback;
  currentPlacement = placement;
  if (NoAds() || TestMode()) {
    Run(callback);
    return;
  }
  // Set only after the show call has returned. An advert that is not ready, or a call that throws,
  // leaves it false, and the action then runs at the end of this method instead of waiting for an
  // event.
  bool shown = false;
  try {
    AdvertClient& client = Adverts();
    if (client.IsInterstitialReady(interstitialAdUnitId)) {
      client.ShowInterstitial(interstitialAdUnitId);
      shown = true;  // the closing event runs the action
      advertOnScreen_ = true;
    }
  } catch (...) {
    engine::LogError("Failed to Show Interstitial");
  }
  if (!shown) Run(callback);
}

// ---------------------------------------------------------------- rewarded

void AdsManager::InitializeRewardedAds() {
  AdvertEvents& ev = Adverts().events;
  engine::Ref<AdsManager> self(this);
  ev.rewardedLoaded = [self](const std::string&) {
    if (AdsManager* m = self.get()) m->retryAttempt = 0;
  };
  ev.rewardedLoadFailed = [self](const std::string&, int) {
    if (AdsManager* m = self.get()) m->RetryLater("LoadRewardedAd");
  };
  // Failing and closing both lower the flag and load again without running the action, since
  // neither of them means the reward was earned.
  ev.rewardedFailedToShow = [self](const std::string&, int) {
    if (AdsManager* m = self.get()) {
      m->advertOnScreen_ = false;
      m->LoadRewardedAd();
    }
  };
  ev.rewardedClosed = [self](const std::string&) {
    if (AdsManager* m = self.get()) {
      m->advertOnScreen_ = false;
      m->LoadRewardedAd();
    }
  };
  // Calling an empty std::function throws, so even the events the game ignores get a handler that
  // does nothing.
  ev.rewardedShown = [](const std::string&) {};
  ev.rewardedClicked = [](const std::string&) {};
  ev.rewardGranted = [self](const std::string&, const std::string&, int) {
    if (AdsManager* m = self.get()) Run(m->rewardedVideoCallback);
  };
  LoadRewardedAd();
}

void AdsManager::LoadRewardedAd() {
  Adverts().LoadRewarded(rewardedAdUnitId);
}

void AdsManager::ShowRewardedVideoAd(const std::string& placement, std::function<void()> callback) {
  currentPlacement = placement;
  try {
    AdvertClient& client = Adverts();
    if (client.IsRewardedReady(rewardedAdUnitId)) {
      // The action is replaced only when an advert is ready, and before the show call, so that a
      // reward granted at any point after it finds the new action.
      rewardedVideoCallback = std::move(callback);
      client.ShowRewarded(rewardedAdUnitId);
      advertOnScreen_ = true;
    }
  } catch (...) {
    engine::LogError("Failed to Show Rewarded");
  }
}

// ---------------------------------------------------------------- banner

void AdsManager::InitializeBannerAds() {
  AdvertClient& client = Adverts();
  client.CreateBanner(bannerAdUnitId, BannerPosition::BottomCenter);
  client.SetBannerBackgroundColor(bannerAdUnitId, engine::Color::White());
  AdvertEvents& ev = client.events;
  ev.bannerClicked = ev.bannerCollapsed = ev.bannerExpanded =
      ev.bannerLoaded = [](const std::string&) {};
  ev.bannerLoadFailed = [](const std::string&, int) {};
  // ShowBanner checks the player's record itself but not test mode, so test mode has to be checked
  // here.
  if (!TestMode() && !NoAds()) ShowBanner();
}

// The action runs whether or not the banner was shown.
void AdsManager::ShowBanner(const std::string& placement, std::function<void()> callback) {
  // "No adverts" means none: not even the banner.
  if (!NoAds()) {
    Adverts().ShowBanner(bannerAdUnitId);
    bannerShown_ = true;
  }
  Run(callback);
}

// Lowering the flag also stops OnUpdate from asking the client to hide the banner again on the
// next frame.
void AdsManager::HideBanner() {
  Adverts().HideBanner(bannerAdUnitId);
  bannerShown_ = false;
}

// ---------------------------------------------------------------- retries

void AdsManager::RetryLater(const char* op) {
  // Raised before the power is taken: the first failure after a reset waits 2 seconds, the third
  // 8. `op` is a method's name as text and has to match its Op entry in Describe, so a rename must
  // change both.
  ++retryAttempt;
  // 2, 4, 8, 16 ... seconds of game time: a reload waits while the game is paused.
  Invoke(op, static_cast<float>(std::ldexp(1.0, retryAttempt)));
}

}  // namespace game
