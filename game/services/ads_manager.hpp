#pragma once
// The gateway to the advertising service. Until the advertising client is wired in no
// advert is ever ready, so an interstitial request runs its action at once and a
// rewarded request does nothing, exactly as the gateway behaves before its client has
// started.

#include <functional>
#include <string>

#include "game/core/generic_singleton_class.hpp"

namespace game {

class AdsManager : public GenericSingletonClass<AdsManager> {
  RICO_COMPONENT(AdsManager, engine::Behaviour)
 public:
  std::string currentPlacement;
  std::function<void()> interstitialCallback;
  std::function<void()> rewardedVideoCallback;

  // An advert between a press and its action; the action runs when it closes.
  void ShowInterstitialAd(const std::string& placement, std::function<void()> callback);
  // The action runs only when the reward is earned.
  void ShowRewardedVideoAd(const std::string& placement, std::function<void()> callback);

  static void Describe(engine::TypeBuilder<AdsManager>& t) {
    t.Field("currentPlacement", &AdsManager::currentPlacement);
  }
};

}  // namespace game
