/*
 * Decides at start-up whether to ask the player for consent before the main menu. An answer
 * already stored leads straight to the menu; otherwise a web request is sent and a sequence waits
 * for its reply. The country in the reply is looked up in Codes: a match opens the question,
 * anything else loads the menu. An empty or unusable reply also goes on to the menu, so a failing
 * service does not block the game.
 */
#include "game/services/gdpr.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/device/device.hpp"
#include "engine/storage/settings_store.hpp"
#include "game/platform/web_request.hpp"
#include "game/services/service_settings.hpp"
#include "game/services/stats.hpp"

namespace game {

RICO_REGISTER(GDPR)

GDPR::GDPR() {
  if (!engine::Runtime::HasCurrent()) return;
  const auto& j = ServiceSettings::Section(ServiceSettings::kServicesFile, "consent");
  const std::string where = std::string(ServiceSettings::kServicesFile) + ": consent";
  ServiceSettings::Read(j, "linq", linq, where);
  ServiceSettings::Read(j, "Codes", Codes, where);
  ServiceSettings::Read(j, "privacyPolicy", privacyPolicy, where);
  ServiceSettings::Read(j, "requestTimeout", requestTimeout, where);
}

void GDPR::Show(const engine::Ref<engine::Object>& panel, bool on) {
  if (engine::Object* o = panel.get()) o->SetActive(on);
}

void GDPR::OnStart() {
  Show(PanelQ, false);
  Show(PanelY, false);
  Show(PanelN, false);
  Show(waitingSign, false);
  // The test is for the key, not its value, so a stored 0 counts as an answer too and the question
  // is not asked again.
  if (engine::Settings::HasKey(kSettingsKey)) {
    consent = engine::Settings::GetInt(kSettingsKey);
    StartGame();
    return;
  }
  float timeout = requestTimeout;
  // Zero, negative, infinite and NaN limits are all replaced by the default.
  if (!(std::isfinite(timeout) && timeout > 0)) {
    engine::LogWarning(gameObject().Path() +
                       ": requestTimeout must be a positive number of seconds; using " +
                       std::to_string(static_cast<int>(kDefaultTimeout)));
    timeout = kDefaultTimeout;
  }
  // Without a time limit a silent service would hold the game on this screen for ever.
  request_ = WebRequest::Get(linq, timeout);
  // Up to the time limit of waiting: the screen shows it is alive.
  Show(waitingSign, true);
  // Started only after request_ is set, because the sequence ends at once when it finds no
  // request.
  StartSequence("GetCountryCode");
}

engine::Sequence GDPR::GetCountryCode() {
  // This copy shares ownership, so the request stays alive through the wait whatever happens to
  // the member.
  std::shared_ptr<WebRequest> req = request_;
  if (!req) co_return;
  // Named, because it owns a capture (see engine::WaitUntil).
  auto finished = [req] { return req->done(); };
  co_await engine::WaitUntil(finished);
  Show(waitingSign, false);
  if (req->text().empty()) {
    StartGame();
    co_return;
  }
  // A hostile reply nested a million deep is refused by a plain scan, not built in this frame.
  std::string why;
  const std::optional<nlohmann::json> parsed = engine::ParseJsonText(req->text(), req->url(), &why);
  // Text that cannot be parsed becomes a null value, which is not an object, so the one test below
  // catches both broken JSON and a valid reply of another kind, such as a list.
  const nlohmann::json reply = parsed ? *parsed : nlohmann::json();
  if (!reply.is_object()) {
    engine::LogWarning("the location service at " + req->url() +
                       " did not answer with a JSON object; going on without asking");
    StartGame();
    co_return;
  }
  _return = Stats::FromJson(reply).country;
  ForRefresh();
}

void GDPR::ForRefresh() {
  // The match is by plain equality, and an empty Codes never asks.
  if (std::find(Codes.begin(), Codes.end(), _return) != Codes.end()) {
    OpenQ();
  } else {
    StartGame();
  }
}

void GDPR::OpenQ() {
  Show(PanelQ, true);
}

void GDPR::OpenY() {
  // The answer is written and saved before the panel opens, so it is already kept if the player
  // quits there.
  engine::Settings::SetInt(kSettingsKey, 1);
  engine::Settings::Save();
  Show(PanelY, true);
}

void GDPR::OpenN() {
  engine::Settings::SetInt(kSettingsKey, 0);
  engine::Settings::Save();
  Show(PanelN, true);
}

void GDPR::LearnMore() {
  engine::Device::OpenUrl(privacyPolicy);
}

void GDPR::StartGame() {
  engine::SceneManager::LoadScene("MainMenu");
}

}  // namespace game
