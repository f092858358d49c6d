#include "game/services/ads_manager.hpp"

namespace game {

RICO_REGISTER(AdsManager)

void AdsManager::ShowInterstitialAd(const std::string& placement, std::function<void()> callback) {
  interstitialCallback = callback;
  currentPlacement = placement;
  if (callback) callback();
}

void AdsManager::ShowRewardedVideoAd(const std::string& placement, std::function<void()>) {
  currentPlacement = placement;
}

}  // namespace game
