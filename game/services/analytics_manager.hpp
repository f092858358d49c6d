#pragma once
// Reports level starts to the install-attribution service. The connection and the
// "level_start_" events come with the analytics; for now a level start reports nothing.

#include <string>

#include "game/core/generic_singleton_class.hpp"

namespace game {

class AnalyticsManager : public GenericSingletonClass<AnalyticsManager> {
  RICO_COMPONENT(AnalyticsManager, engine::Behaviour)
 public:
  bool analyticsInitialized = false;
  std::string attributionKey;

  void OnLevelLoaded() {}

  static void Describe(engine::TypeBuilder<AnalyticsManager>& t) {
    t.Field("analyticsInitialized", &AnalyticsManager::analyticsInitialized)
        .Field("attributionKey", &AnalyticsManager::attributionKey)
        .Op("OnLevelLoaded", &AnalyticsManager::OnLevelLoaded);
  }
};

}  // namespace game
