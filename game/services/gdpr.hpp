#pragma once
// The consent screen of the first scene. On the first run it asks the IP-location
// service (`linq`) where the device is; for a country on `Codes` it shows the question
// panel, stores the answer under "GDPR" (1 accepted, 0 declined), writes it to the
// device and then shows the matching confirmation panel, whose button goes on to
// "MainMenu". A stored answer of any value skips all this. A country off the list, an
// empty reply, a failed request, a reply that is not a JSON object, or no reply within
// `requestTimeout` seconds go straight on to the menu and store nothing, so the service
// is asked again at the next start.
//
// The address, the list, the privacy-policy page and the time limit are settings: the
// "consent" section of assets/config/services.json ("linq", "Codes", "privacyPolicy",
// "requestTimeout"); a scene may still set them on its GDPR.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/reflect.hpp"

namespace game {

class WebRequest;

class GDPR : public engine::Behaviour {
  RICO_COMPONENT(GDPR, engine::Behaviour)
 public:
  static constexpr const char* kSettingsKey = "GDPR";
  static constexpr float kDefaultTimeout = 5;

  GDPR();

  engine::Ref<engine::Object> PanelQ;  // the question: accept, decline, learn more
  engine::Ref<engine::Object> PanelY;  // after accepting
  engine::Ref<engine::Object> PanelN;  // after declining
  engine::Ref<engine::Object> waitingSign;  // shown while the location is being asked
  std::string linq;
  std::vector<std::string> Codes;
  std::string _return;  // the country of the reply
  int32_t consent = 0;  // the stored answer
  std::string privacyPolicy;
  float requestTimeout = kDefaultTimeout;  // seconds

  void OnStart() override;
  engine::Sequence GetCountryCode();
  void ForRefresh();
  void OpenQ();
  void OpenY();
  void OpenN();
  void LearnMore();
  void StartGame();

  // The request under way (null before it starts).
  const std::shared_ptr<WebRequest>& request() const { return request_; }

  static void Describe(engine::TypeBuilder<GDPR>& t) {
    t.Field("PanelQ", &GDPR::PanelQ)
        .Field("PanelY", &GDPR::PanelY)
        .Field("PanelN", &GDPR::PanelN)
        .Field("waitingSign", &GDPR::waitingSign)
        .Field("linq", &GDPR::linq)
        .Field("Codes", &GDPR::Codes)
        .Field("_return", &GDPR::_return)
        .Field("consent", &GDPR::consent)
        .Field("privacyPolicy", &GDPR::privacyPolicy)
        .Field("requestTimeout", &GDPR::requestTimeout)
        .Op("GetCountryCode", &GDPR::GetCountryCode)
        .Op("ForRefresh", &GDPR::ForRefresh)
        .Op("OpenQ", &GDPR::OpenQ)
        .Op("OpenY", &GDPR::OpenY)
        .Op("OpenN", &GDPR::OpenN)
        .Op("LearnMore", &GDPR::LearnMore)
        .Op("StartGame", &GDPR::StartGame);
  }

 private:
  static void Show(const engine::Ref<engine::Object>& panel, bool on);
  std::shared_ptr<WebRequest> request_;
};

}  // namespace game
