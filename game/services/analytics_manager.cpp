/*
 * Obtains the attribution client for the configured key, connects it, and sends level starts
 * through it. Without a client, connecting and sending do nothing.
 */
#include "game/services/analytics_manager.hpp"

#include "game/progress/player_data.hpp"
#include "game/services/service_settings.hpp"

namespace game {

RICO_REGISTER(AnalyticsManager)

AnalyticsManager::AnalyticsManager() {
  if (!engine::Runtime::HasCurrent()) return;
  const auto& j = ServiceSettings::Section(ServiceSettings::kServicesFile, "analytics");
  ServiceSettings::Read(j, "attributionKey", attributionKey,
                        std::string(ServiceSettings::kServicesFile) + ": analytics");
}

void AnalyticsManager::Connect() {
  attributionClient = GetAttributionClient(attributionKey);
  if (attributionClient) attributionClient->Connect();
}

void AnalyticsManager::OnEnable() {
  // A second copy in a reloaded scene is already on its way out: it must not connect.
  if (gameObject().IsDestroyed()) return;
  // This guards only repeated enabling; a return from the background goes straight to Connect,
  // which fetches the client again.
  if (analyticsInitialized) return;
  Connect();
  analyticsInitialized = true;
}

void AnalyticsManager::OnPause(bool paused) {
  if (paused || gameObject().IsDestroyed()) return;
  Connect();
}

void AnalyticsManager::OnLevelLoaded() {
  // curLevel counts from zero: 0 sends "level_start_1" with the value "1".
  const std::string n = std::to_string(PlayerData::Instance()->curLevel + 1);
  if (attributionClient) attributionClient->SendEvent("level_start_" + n, n);
}

}  // namespace game
