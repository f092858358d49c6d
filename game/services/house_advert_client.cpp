/*
 * Plays the part of an advert network with the game's own templates, timers and random draws. A
 * load puts a unit in the loading set and, after a delay and a lucky draw, in the ready set; a
 * show takes it out again and opens a card, whose callbacks lead back to the client's events.
 * Loads fail until Start's delay has passed, and a banner must be created before it can be shown.
 * The client's delayed work and its card and banner callbacks check a shared alive flag, since
 * timers and objects can outlast the client.
 */
#include "game/services/house_advert_client.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/resources.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/localization/localization_manager.hpp"
#include "game/services/service_settings.hpp"

namespace game {

RICO_REGISTER(HouseAdvertCard)

// ---------------------------------------------------------------- settings

namespace {

// Leaves out untouched when the key is absent or refused, so out must hold the default beforehand.
// The type is tested first because get<double> throws on a value that is not a number.
void ReadSeconds(const nlohmann::json& j, const char* key, float& out, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0) {
    engine::LogWarning(where + ": \"" + key + "\" must be a number of seconds, 0 or more; using " +
                       std::to_string(out));
    return;
  }
  out = it->get<float>();
}

void ReadRate(const nlohmann::json& j, const char* key, float& out, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return;
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well. Both
  // ends are accepted: 0 and 1 are valid rates.
  if (!it->is_number() || !(it->get<double>() >= 0 && it->get<double>() <= 1)) {
    engine::LogWarning(where + ": \"" + key + "\" must be a number from 0 to 1; using " +
                       std::to_string(out));
    return;
  }
  out = it->get<float>();
}

void ReadName(const nlohmann::json& j, const char* key, std::string& out,
              const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_string() || it->get<std::string>().empty()) {
    engine::LogWarning(where + ": \"" + key + "\" must be a template name; using " + out);
    return;
  }
  out = it->get<std::string>();
}

}  // namespace

// Each key is judged by itself, so one bad value costs only its own default and the rest still
// apply.
HouseAdvertSettings HouseAdvertSettings::FromJson(const nlohmann::json& j,
                                                  const std::string& where) {
  HouseAdvertSettings s;
  if (!j.is_object()) {
    engine::LogWarning(where +
                       ": expected an object of settings; the house adverts use their defaults");
    return s;
  }
  ReadSeconds(j, "startDelay", s.startDelay, where);
  ReadSeconds(j, "loadDelay", s.loadDelay, where);
  ReadSeconds(j, "rewardSeconds", s.rewardSeconds, where);
  ReadRate(j, "fillRate", s.fillRate, where);
  ReadRate(j, "failureRate", s.failureRate, where);
  ReadName(j, "cardTemplate", s.cardTemplate, where);
  ReadName(j, "bannerTemplate", s.bannerTemplate, where);
  if (auto it = j.find("seed"); it != j.end()) {
    // The JSON parser stores a negative number as signed and 7.0 as floating point, so both are
    // refused. The range is checked in 64 bits before narrowing; 4294967296 would otherwise wrap
    // to 0.
    if (it->is_number_unsigned() && it->get<uint64_t>() <= UINT32_MAX) {
      s.seed = it->get<uint32_t>();
    } else {
      engine::LogWarning(where + ": \"seed\" must be a whole number from 0 to 4294967295; using " +
                         std::to_string(s.seed));
    }
  }
  return s;
}

HouseAdvertSettings HouseAdvertSettings::Load() {
  // A missing or malformed file is reported by the settings reader, once.
  return FromJson(ServiceSettings::Section(kFile, "house"), std::string(kFile) + ": house");
}

// ---------------------------------------------------------------- client

HouseAdvertClient::HouseAdvertClient(HouseAdvertSettings settings)
    : settings_(std::move(settings)), random_(settings_.seed) {}

// Clearing the flag also covers a client destroyed inside one of its own events, when the running
// callback still holds the shared pointer and a lock would succeed.
HouseAdvertClient::~HouseAdvertClient() {
  *alive_ = false;
}

// An object already marked destroyed counts as gone even while the reference still reaches it, so
// it does not block the next card.
engine::Object* HouseAdvertClient::card() const {
  engine::Object* o = card_.get();
  return o && !o->IsDestroyed() ? o : nullptr;
}

engine::Object* HouseAdvertClient::banner() const {
  engine::Object* o = banner_.get();
  return o && !o->IsDestroyed() ? o : nullptr;
}

// The callbacks capture a raw this, so the flag is checked before fn touches the client. Holding a
// weak pointer keeps waiting timers from prolonging the flag's life.
void HouseAdvertClient::Later(double seconds, std::function<void()> fn) {
  std::weak_ptr<bool> alive = alive_;
  engine::Runtime::Current().scheduler().After(
      seconds,
      [alive, fn = std::move(fn)] {
        if (auto a = alive.lock(); a && *a) fn();
      },
      /*realTime=*/true);
}

bool HouseAdvertClient::Draw(float rate) {
  // Every draw takes a number, so one seed gives one run whatever the rates.
  float d = random_.Value01();
  // Certainty is decided without the comparison, so a rate of 1 succeeds whatever number was
  // drawn. At a rate of 0 no draw of 0 or more is below it, so it fails.
  if (rate >= 1) return true;
  return d < rate;
}

void HouseAdvertClient::Start() {
  Later(settings_.startDelay, [this] {
    started_ = true;
    if (events.started) events.started();
  });
}

void HouseAdvertClient::ShowDebugger() {
  engine::LogInfo("house adverts: " + std::string(started_ ? "started" : "starting") + ", " +
                  std::to_string(interstitials_.size()) + " interstitial and " +
                  std::to_string(rewardeds_.size()) + " rewarded ready, fill rate " +
                  std::to_string(settings_.fillRate) + ", failure rate " +
                  std::to_string(settings_.failureRate));
}

void HouseAdvertClient::LoadInterstitial(const std::string& unit) {
  Load(Kind::Interstitial, unit);
}
void HouseAdvertClient::LoadRewarded(const std::string& unit) {
  Load(Kind::Rewarded, unit);
}
void HouseAdvertClient::ShowInterstitial(const std::string& unit) {
  Show(Kind::Interstitial, unit);
}
void HouseAdvertClient::ShowRewarded(const std::string& unit) {
  Show(Kind::Rewarded, unit);
}

void HouseAdvertClient::Load(Kind kind, const std::string& unit) {
  const bool inter = kind == Kind::Interstitial;
  auto& ready = inter ? interstitials_ : rewardeds_;
  auto& loading = inter ? loadingInterstitials_ : loadingRewardeds_;
  // One advert per unit: a second request while one is loaded or on its way is the same
  // request.
  if (ready.count(unit) || loading.count(unit)) return;
  // A refused early load is not entered in the loading set, so the same unit can be asked for
  // again once started.
  if (!started_) {
    Later(0, [this, inter, unit] {
      if (inter && events.interstitialLoadFailed) events.interstitialLoadFailed(unit, kNotStarted);
      if (!inter && events.rewardedLoadFailed) events.rewardedLoadFailed(unit, kNotStarted);
    });
    return;
  }
  loading.insert(unit);
  Later(settings_.loadDelay, [this, inter, unit] {
    auto& ready = inter ? interstitials_ : rewardeds_;
    auto& loading = inter ? loadingInterstitials_ : loadingRewardeds_;
    // The unit leaves the loading set before any event is raised, so a failure handler may call
    // Load again at once without being taken for a duplicate.
    loading.erase(unit);
    if (Draw(settings_.fillRate)) {
      ready.insert(unit);
      if (inter && events.interstitialLoaded) events.interstitialLoaded(unit);
      if (!inter && events.rewardedLoaded) events.rewardedLoaded(unit);
    } else {
      if (inter && events.interstitialLoadFailed) events.interstitialLoadFailed(unit, kNoFill);
      if (!inter && events.rewardedLoadFailed) events.rewardedLoadFailed(unit, kNoFill);
    }
  });
}

void HouseAdvertClient::FailShow(Kind kind, const std::string& unit, int code) {
  Later(0, [this, kind, unit, code] {
    if (kind == Kind::Interstitial && events.interstitialFailedToShow)
      events.interstitialFailedToShow(unit, code);
    if (kind == Kind::Rewarded && events.rewardedFailedToShow)
      events.rewardedFailedToShow(unit, code);
  });
}

void HouseAdvertClient::Show(Kind kind, const std::string& unit) {
  const bool inter = kind == Kind::Interstitial;
  auto& ready = inter ? interstitials_ : rewardeds_;
  // The order of these checks matters: readiness, then a free screen, and only then is the advert
  // used up and a number drawn. Shows refused by the first two leave the random sequence as it
  // was.
  if (!ready.count(unit)) return FailShow(kind, unit, kNotReady);
  if (card()) return FailShow(kind, unit, kAlreadyShowing);  // the loaded advert stays for later
  ready.erase(unit);                                         // an advert is shown once
  // With a failure rate of 0.05 the draw must be below 0.95, so 0.97 fails. The advert is already
  // spent by then, and the unit needs a new load.
  if (!Draw(1 - settings_.failureRate)) return FailShow(kind, unit, kShowFailed);

  engine::Object* o = engine::Instantiate(settings_.cardTemplate, engine::Vec3{}, engine::Quat{});
  HouseAdvertCard* card = o ? o->GetComponent<HouseAdvertCard>() : nullptr;
  // A missing template and one without the card behaviour end alike for the caller. In the second
  // case the new object is removed so that it does not stay on screen.
  if (!card) {
    if (o) {
      engine::LogError("advert card template \"" + settings_.cardTemplate +
                       "\" has no HouseAdvertCard on its root");
      engine::Destroy(o);
    }
    return FailShow(kind, unit, kShowFailed);
  }
  engine::Runtime::Current().DontDestroyOnLoad(o);
  card_ = o;

  std::weak_ptr<bool> alive = alive_;
  card->onClosed = [this, alive, inter, unit] {
    if (auto a = alive.lock(); !a || !*a) return;
    // Forgetting the card before raising the event lets a closed handler show another advert at
    // once instead of getting kAlreadyShowing.
    card_.reset();
    if (inter && events.interstitialClosed) events.interstitialClosed(unit);
    if (!inter && events.rewardedClosed) events.rewardedClosed(unit);
  };
  if (!inter) {
    // Set before the countdown starts. The card runs this ahead of closing, so the reward event
    // comes before the closed event.
    card->onCountdownEnd = [this, alive, unit] {
      if (auto a = alive.lock(); !a || !*a) return;
      if (events.rewardGranted) events.rewardGranted(unit, "reward", 1);
    };
    card->StartCountdown(settings_.rewardSeconds);
  }
  Later(0, [this, inter, unit] {
    if (inter && events.interstitialShown) events.interstitialShown(unit);
    if (!inter && events.rewardedShown) events.rewardedShown(unit);
  });
}

// Only records the unit and its edge and reports it loaded after the delay; the strip itself is
// built by ShowBanner. No draw is made, so fillRate does not affect banners.
void HouseAdvertClient::CreateBanner(const std::string& unit, BannerPosition where) {
  bannerUnit_ = unit;
  bannerWhere_ = where;
  Later(settings_.loadDelay, [this, unit] {
    if (events.bannerLoaded) events.bannerLoaded(unit);
  });
}

void HouseAdvertClient::SetBannerBackgroundColor(const std::string& unit, engine::Color c) {
  if (unit != bannerUnit_) return;
  // The colour is kept even while no strip exists, and ShowBanner applies it to the one it builds.
  bannerColor_ = c;
  ApplyBannerLook();
}

void HouseAdvertClient::ShowBanner(const std::string& unit) {
  if (unit != bannerUnit_) {
    engine::LogWarning("banner \"" + unit + "\" was never created; nothing to show");
    return;
  }
  // A strip already on screen is kept, so repeated calls do not stack a second one over it.
  if (banner()) return;
  engine::Object* o = engine::Instantiate(settings_.bannerTemplate, engine::Vec3{}, engine::Quat{});
  if (!o) return;
  engine::Runtime::Current().DontDestroyOnLoad(o);
  banner_ = o;
  // The strip is the first button below the canvas; a press on it is the banner's click.
  if (auto* b = o->GetComponentInChildren<engine::UiButton>()) {
    std::weak_ptr<bool> alive = alive_;
    b->AddListener([this, alive, unit] {
      if (auto a = alive.lock(); a && *a && events.bannerClicked) events.bannerClicked(unit);
    });
  }
  // Must come after banner_ is set, because the look is applied to whatever banner() returns.
  ApplyBannerLook();
}

// The unit, edge and colour are kept, so a later ShowBanner builds a new strip that looks the
// same.
void HouseAdvertClient::HideBanner(const std::string& unit) {
  if (unit != bannerUnit_) return;
  if (engine::Object* o = banner()) engine::Destroy(o);
  banner_.reset();
}

void HouseAdvertClient::ApplyBannerLook() {
  engine::Object* o = banner();
  if (!o) return;
  // The strip is the first rectangle below the canvas: its colour and its edge.
  for (engine::Transform* t : o->transform().children()) {
    engine::Object& strip = t->gameObject();
    if (auto* img = strip.GetComponent<engine::UiImage>()) img->color = bannerColor_;
    if (auto* r = strip.GetComponent<engine::UiRect>()) {
      const bool top = bannerWhere_ == BannerPosition::TopCenter;
      // Equal vertical anchors pin the strip to one edge while 0 to 1 across spans the full width.
      // For the top this gives (0, 1) to (1, 1) with the pivot on the upper edge, so the strip
      // hangs inward.
      r->anchorMin = {0, top ? 1.0f : 0.0f};
      r->anchorMax = {1, top ? 1.0f : 0.0f};
      r->pivot = {0.5f, top ? 1.0f : 0.0f};
      r->SetAnchoredPosition({0, 0});
    }
    break;
  }
}

// ---------------------------------------------------------------- card

void HouseAdvertCard::StartCountdown(float seconds) {
  countdownEnd_ = engine::Time::realtimeSinceStartup() + seconds;
  if (auto* t = countdownText.get()) t->gameObject().SetActive(true);
  ShowCountdown();
  engine::Ref<HouseAdvertCard> self(this);
  // Linked to the card: closing it early drops the reward with it.
  engine::Runtime::Current().scheduler().After(
      seconds,
      [self] {
        HouseAdvertCard* c = self.get();
        if (!c || c->closed_ || c->IsDestroyed()) return;
        // Counting ends before the reward callback runs, so a handler that asks sees counting()
        // false and no seconds left.
        c->countdownEnd_ = -1;
        if (c->onCountdownEnd) c->onCountdownEnd();
        c->Close();
      },
      /*realTime=*/true, &gameObject());
}

int HouseAdvertCard::secondsLeft() const {
  if (countdownEnd_ < 0) return 0;
  double left = countdownEnd_ - engine::Time::realtimeSinceStartup();
  // The small subtraction absorbs rounding noise: 5.0000001 seconds left shows 5, not 6, while 4.2
  // still rounds up to 5.
  return left <= 0 ? 0 : static_cast<int>(std::ceil(left - 1e-6));
}

void HouseAdvertCard::ShowCountdown() {
  auto* t = countdownText.get();
  if (!t) return;
  auto* words = LocalizationManager::Instance();
  // Without a localization manager the key itself is shown, for example "RewardIn 5".
  t->SetText((words ? words->GetWord(countdownKey) : countdownKey) + " " +
             std::to_string(secondsLeft()));
}

void HouseAdvertCard::OnUpdate() {
  if (counting()) ShowCountdown();
}

void HouseAdvertCard::Close() {
  // The flag is set before anything else happens, so a second press, or a call made from inside
  // onClosed, does nothing.
  if (closed_) return;
  closed_ = true;
  countdownEnd_ = -1;
  engine::Destroy(&gameObject());
  if (onClosed) onClosed();
}

}  // namespace game
