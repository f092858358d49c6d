#pragma once
// The house-advert client: the game's own adverts behind the mediation client's
// interface. It behaves like a network that is sometimes empty and sometimes broken:
//   - Start reports started after `startDelay` seconds;
//   - a load takes `loadDelay` seconds and brings an advert with probability `fillRate`
//     (else "load failed" with kNoFill);
//   - a show fails with probability `failureRate` ("failed to show" with kShowFailed);
//   - an interstitial is a full-screen card (the AdCard template) with a close button;
//   - a rewarded advert is the same card with a countdown of `rewardSeconds`; the
//     reward is granted when it runs out and the card then closes; closing it early
//     grants nothing;
//   - the banner is the AdBanner template, a strip along the bottom of the screen.
// Every delay counts real seconds, so adverts run on while the game is paused (time
// scale 0), and every event is raised from the frame, never from inside the call that
// caused it. Cards and the banner survive scene loads and lie over everything else, so
// no press reaches the game below a card. The draws come from the client's own seeded
// generator: the game's shared one is never touched, and a seed gives the same run.
//
// Settings: the "house" section of assets/config/ads.json.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/reflect.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/platform/advert_client.hpp"

namespace game {

struct HouseAdvertSettings {
  float startDelay = 0.5f;
  float loadDelay = 1.0f;
  float fillRate = 0.9f;
  float failureRate = 0.05f;
  float rewardSeconds = 5.0f;
  uint32_t seed = 1;
  std::string cardTemplate = "AdCard";
  std::string bannerTemplate = "AdBanner";

  static constexpr const char* kFile = "config/ads.json";
  // The "house" section of kFile; defaults for what it lacks (one log line per fault).
  static HouseAdvertSettings Load();
  // Reads the members present in j; `where` names the place in log lines.
  static HouseAdvertSettings FromJson(const nlohmann::json& j, const std::string& where);
};

class HouseAdvertClient : public AdvertClient {
 public:
  // Error codes of the events.
  static constexpr int kNoFill = 204;         // the load found no advert
  static constexpr int kNotStarted = -1;      // loaded before Start had finished
  static constexpr int kNotReady = -2;        // shown with nothing loaded
  static constexpr int kShowFailed = -3;      // the advert could not be shown
  static constexpr int kAlreadyShowing = -4;  // another card is on screen

  explicit HouseAdvertClient(HouseAdvertSettings settings = {});
  ~HouseAdvertClient() override;

  void SetAccountKey(const std::string& key) override { accountKey_ = key; }
  void Start() override;
  void ShowDebugger() override;

  void LoadInterstitial(const std::string& unit) override;
  bool IsInterstitialReady(const std::string& unit) override {
    return interstitials_.count(unit) > 0;
  }
  void ShowInterstitial(const std::string& unit) override;

  void LoadRewarded(const std::string& unit) override;
  bool IsRewardedReady(const std::string& unit) override { return rewardeds_.count(unit) > 0; }
  void ShowRewarded(const std::string& unit) override;

  void CreateBanner(const std::string& unit, BannerPosition where) override;
  void SetBannerBackgroundColor(const std::string& unit, engine::Color c) override;
  void ShowBanner(const std::string& unit) override;
  void HideBanner(const std::string& unit) override;

  const HouseAdvertSettings& settings() const { return settings_; }
  bool started() const { return started_; }
  const std::string& accountKey() const { return accountKey_; }
  // The card on screen, or null.
  engine::Object* card() const;
  // The banner strip while shown, or null.
  engine::Object* banner() const;

 private:
  enum class Kind { Interstitial, Rewarded };
  // Runs fn from the frame after `seconds` of real time, unless this client is gone.
  void Later(double seconds, std::function<void()> fn);
  bool Draw(float rate);
  void Load(Kind kind, const std::string& unit);
  void Show(Kind kind, const std::string& unit);
  void FailShow(Kind kind, const std::string& unit, int code);
  void ApplyBannerLook();

  HouseAdvertSettings settings_;
  engine::RandomState random_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::string accountKey_;
  bool started_ = false;
  std::set<std::string> interstitials_, rewardeds_;  // loaded, by unit
  std::set<std::string> loadingInterstitials_, loadingRewardeds_;
  engine::Ref<engine::Object> card_;
  std::string bannerUnit_;
  BannerPosition bannerWhere_ = BannerPosition::BottomCenter;
  engine::Color bannerColor_ = engine::Color::White();
  engine::Ref<engine::Object> banner_;
};

// The card's own behaviour (on the root of the AdCard template): the close button and,
// for a rewarded advert, the countdown in real seconds.
class HouseAdvertCard : public engine::Behaviour {
  RICO_COMPONENT(HouseAdvertCard, engine::Behaviour)
 public:
  engine::Ref<engine::UiText> countdownText;  // inactive in the template; shown while counting
  std::string countdownKey = "RewardIn";

  // Set by the client when it opens the card.
  std::function<void()> onClosed;
  std::function<void()> onCountdownEnd;

  // Starts the countdown; at its end onCountdownEnd runs, then the card closes.
  void StartCountdown(float seconds);
  // The close button: the card goes and onClosed runs (once).
  void Close();
  bool counting() const { return countdownEnd_ >= 0; }
  // Whole seconds left, rounded up (0 when not counting).
  int secondsLeft() const;

  void OnUpdate() override;

  static void Describe(engine::TypeBuilder<HouseAdvertCard>& t) {
    t.Field("countdownText", &HouseAdvertCard::countdownText)
        .Field("countdownKey", &HouseAdvertCard::countdownKey)
        .Op("Close", &HouseAdvertCard::Close);
  }

 private:
  void ShowCountdown();
  double countdownEnd_ = -1;  // real time
  bool closed_ = false;
};

}  // namespace game
