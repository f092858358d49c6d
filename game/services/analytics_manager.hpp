#pragma once
// Reports to the install-attribution service (game/platform/attribution_client.hpp):
// connects when the manager is first enabled and again each time the application comes
// back from the background, and sends "level_start_N" with the value N (the one-based
// level number) each time a level scene starts, restarts included.
//
// The key is a setting: "attributionKey" in the "analytics" section of
// assets/config/services.json (a scene may still set it).

#include <memory>
#include <string>

#include "game/base/generic_singleton_class.hpp"
#include "game/platform/attribution_client.hpp"

namespace game {

class AnalyticsManager : public GenericSingletonClass<AnalyticsManager> {
  RICO_COMPONENT(AnalyticsManager, engine::Behaviour)
 public:
  AnalyticsManager();

  bool analyticsInitialized = false;
  std::string attributionKey;
  std::shared_ptr<AttributionClient> attributionClient;

  void OnEnable() override;
  void OnPause(bool paused) override;
  void OnLevelLoaded();

  static void Describe(engine::TypeBuilder<AnalyticsManager>& t) {
    t.Field("analyticsInitialized", &AnalyticsManager::analyticsInitialized)
        .Field("attributionKey", &AnalyticsManager::attributionKey)
        .Op("OnLevelLoaded", &AnalyticsManager::OnLevelLoaded);
  }

 private:
  void Connect();
};

}  // namespace game
