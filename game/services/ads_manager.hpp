#pragma once
// The game's one gateway to the advertising client (game/platform/advert_client.hpp).
// It starts the client, keeps one interstitial and one rewarded advert loaded (failed
// loads retry after 2, 4, 8 ... seconds of game time, the count shared by both kinds
// and reset by any successful load), shows the banner, and turns the client's events
// into the screens' actions: an interstitial's action runs when it closes or fails to
// show (at once when adverts are off, in test mode, or when none is ready); a rewarded
// advert's action runs only when the reward is granted.
//
// Every scene of the build holds one, so the gateway starts with the first scene and
// its adverts are loaded long before the first result screen. A player whose record
// says "no adverts" sees no banner: none is shown, and one on screen goes as soon as
// the record says so.
//
// The account key and unit identifiers are settings: assets/config/ads.json, member
// names as the fields below; the texts in code are placeholders. A scene may still set
// them on its AdsManager.

#include <cstdint>
#include <functional>
#include <string>

#include "game/base/generic_singleton_class.hpp"

namespace game {

// One per run, kept across scene loads; Instance() finds or makes it.
class AdsManager : public GenericSingletonClass<AdsManager> {
  RICO_COMPONENT(AdsManager, engine::Behaviour)
 public:
  AdsManager();

  bool useDebugger = false;
  std::string mediationKey;
  std::string androidInterstitialAdUnitId = "ANDROID_INTERSTITIAL_AD_UNIT_ID";
  std::string androidRewardedAdUnitId = "ANDROID_REWARDED_AD_UNIT_ID";
  std::string androidBannerAdUnitId = "ANDROID_BANNER_AD_UNIT_ID";
  // The other mobile platform's units; this build never selects them.
  std::string iOSInterstitialAdUnitId = "IOS_INTERSTITIAL_AD_UNIT_ID";
  std::string iOSRewardedAdUnitId = "IOS_REWARDED_AD_UNIT_ID";
  std::string iOSBannerAdUnitId = "IOS_BANNER_AD_UNIT_ID";
  // The units in use, copied before the first frame.
  std::string interstitialAdUnitId;
  std::string rewardedAdUnitId;
  std::string bannerAdUnitId;
  int32_t retryAttempt = 0;
  std::function<void()> interstitialCallback;
  std::function<void()> rewardedVideoCallback;
  std::string currentPlacement;  // kept for reference only

  void OnStart() override;
  void OnUpdate() override;

  // A rewarded advert is loaded and can be shown now.
  bool RewardedReady();
  // The banner is on screen (as far as this gateway has asked).
  bool bannerShown() const { return bannerShown_; }
  // A full-screen advert was asked for and has not closed or failed yet: the game's
  // keys leave the screen below it alone.
  bool advertOnScreen() const { return advertOnScreen_; }
  // The same of the running gateway, without making one where there is none.
  static bool AnyAdvertOnScreen();

  // An advert between a press and its action; the action runs when it closes.
  void ShowInterstitialAd(const std::string& placement, std::function<void()> callback);
  // The action runs only when the reward is earned; with nothing ready nothing happens.
  void ShowRewardedVideoAd(const std::string& placement, std::function<void()> callback);
  void ShowBanner(const std::string& placement = {}, std::function<void()> callback = {});
  void HideBanner();
  void LoadInterstitial();
  void LoadRewardedAd();

  static void Describe(engine::TypeBuilder<AdsManager>& t) {
    t.Field("useDebugger", &AdsManager::useDebugger)
        .Field("mediationKey", &AdsManager::mediationKey)
        .Field("androidInterstitialAdUnitId", &AdsManager::androidInterstitialAdUnitId)
        .Field("androidRewardedAdUnitId", &AdsManager::androidRewardedAdUnitId)
        .Field("androidBannerAdUnitId", &AdsManager::androidBannerAdUnitId)
        .Field("iOSInterstitialAdUnitId", &AdsManager::iOSInterstitialAdUnitId)
        .Field("iOSRewardedAdUnitId", &AdsManager::iOSRewardedAdUnitId)
        .Field("iOSBannerAdUnitId", &AdsManager::iOSBannerAdUnitId)
        .Field("interstitialAdUnitId", &AdsManager::interstitialAdUnitId)
        .Field("rewardedAdUnitId", &AdsManager::rewardedAdUnitId)
        .Field("bannerAdUnitId", &AdsManager::bannerAdUnitId)
        .Field("retryAttempt", &AdsManager::retryAttempt)
        .Field("currentPlacement", &AdsManager::currentPlacement)
        .Op("LoadInterstitial", &AdsManager::LoadInterstitial)
        .Op("LoadRewardedAd", &AdsManager::LoadRewardedAd)
        .Op("HideBanner", &AdsManager::HideBanner);
  }

 private:
  void OnClientStarted();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void InitializeBannerAds();
  // Runs a stored or given action; an error it raises is logged and goes no further.
  static void Run(const std::function<void()>& action);
  void RetryLater(const char* op);
  static bool TestMode();
  static bool NoAds();

  bool bannerShown_ = false;
  bool advertOnScreen_ = false;
};

}  // namespace game
