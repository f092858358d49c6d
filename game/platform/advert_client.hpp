#pragma once
// The advertising mediation client, as the game uses it: start with an account key;
// load, check and show interstitial and rewarded adverts; create, show and hide a
// banner. Every event arrives on the engine's main thread (the client raises them from
// the frame, never from another thread).
//
// The real mediation service is a closed outside library that this build cannot carry,
// so the game ships a client of its own behind this interface: the house-advert client
// (game/services/house_advert_client.hpp), which shows the game's own full-screen cards.
// Tests put a scripted client in its place.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace game {

enum class BannerPosition { BottomCenter, TopCenter };

struct AdvertEvents {
  std::function<void()> started;
  // interstitial
  std::function<void(const std::string& unit)> interstitialLoaded;
  std::function<void(const std::string& unit, int errorCode)> interstitialLoadFailed;
  std::function<void(const std::string& unit, int errorCode)> interstitialFailedToShow;
  std::function<void(const std::string& unit)> interstitialShown;
  std::function<void(const std::string& unit)> interstitialClicked;
  std::function<void(const std::string& unit)> interstitialClosed;
  // rewarded
  std::function<void(const std::string& unit)> rewardedLoaded;
  std::function<void(const std::string& unit, int errorCode)> rewardedLoadFailed;
  std::function<void(const std::string& unit, int errorCode)> rewardedFailedToShow;
  std::function<void(const std::string& unit)> rewardedShown;
  std::function<void(const std::string& unit)> rewardedClicked;
  std::function<void(const std::string& unit)> rewardedClosed;
  std::function<void(const std::string& unit, const std::string& label, int amount)> rewardGranted;
  // banner (the game does nothing with these, but a client may raise them)
  std::function<void(const std::string& unit)> bannerClicked, bannerCollapsed, bannerExpanded, bannerLoaded;
  std::function<void(const std::string& unit, int errorCode)> bannerLoadFailed;
};

class AdvertClient {
 public:
  virtual ~AdvertClient() = default;
  AdvertEvents events;  // subscribe by assigning

  virtual void SetAccountKey(const std::string& key) = 0;
  virtual void Start() = 0;  // ends in events.started
  virtual void ShowDebugger() = 0;

  virtual void LoadInterstitial(const std::string& unit) = 0;
  virtual bool IsInterstitialReady(const std::string& unit) = 0;
  virtual void ShowInterstitial(const std::string& unit) = 0;

  virtual void LoadRewarded(const std::string& unit) = 0;
  virtual bool IsRewardedReady(const std::string& unit) = 0;
  virtual void ShowRewarded(const std::string& unit) = 0;

  virtual void CreateBanner(const std::string& unit, BannerPosition where) = 0;
  virtual void SetBannerBackgroundColor(const std::string& unit, engine::Color c) = 0;
  virtual void ShowBanner(const std::string& unit) = 0;
  virtual void HideBanner(const std::string& unit) = 0;
};

}  // namespace game
