#pragma once
// An advertising client that does exactly what a test tells it, and records every call.

#include <string>
#include <vector>

#include "game/platform/advert_client.hpp"

namespace game {

class ScriptedAdvertClient : public AdvertClient {
 public:
  std::vector<std::string> calls;  // "Load interstitial u1", "Show rewarded u2", ...
  bool interstitialReady = false;
  bool rewardedReady = false;
  bool throwOnShow = false;  // the client raising an error from a show call
  bool bannerVisible = false;

  void SetAccountKey(const std::string& key) override { calls.push_back("Key " + key); }
  void Start() override { calls.push_back("Start"); }
  void ShowDebugger() override { calls.push_back("Debugger"); }
  void LoadInterstitial(const std::string& u) override { calls.push_back("Load interstitial " + u); }
  bool IsInterstitialReady(const std::string&) override { return interstitialReady; }
  void ShowInterstitial(const std::string& u) override;
  void LoadRewarded(const std::string& u) override { calls.push_back("Load rewarded " + u); }
  bool IsRewardedReady(const std::string&) override { return rewardedReady; }
  void ShowRewarded(const std::string& u) override;
  void CreateBanner(const std::string& u, BannerPosition) override { calls.push_back("Create banner " + u); }
  void SetBannerBackgroundColor(const std::string& u, engine::Color) override { calls.push_back("Banner colour " + u); }
  void ShowBanner(const std::string& u) override {
    bannerVisible = true;
    calls.push_back("Show banner " + u);
  }
  void HideBanner(const std::string& u) override {
    bannerVisible = false;
    calls.push_back("Hide banner " + u);
  }
  size_t Count(const std::string& call) const;
};

}  // namespace game
