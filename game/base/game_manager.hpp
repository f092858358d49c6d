#pragma once
// The game settings singleton: the level catalogue, the physics step length at normal
// speed and the test switch. It must be placed in a scene with its catalogue set; one
// made on demand by Instance() has none.

#include <memory>

#include "game/base/generic_singleton_class.hpp"
#include "game/base/levels_data.hpp"

namespace game {

class GameManager : public GenericSingletonClass<GameManager> {
  RICO_COMPONENT(GameManager, engine::Behaviour)
 public:
  // Test builds: a new or enlarged progress record opens every level, and interstitial
  // and banner adverts are skipped.
  bool TestMode = false;
  std::shared_ptr<const LevelsData> levelsData;
  float defaultFixedDeltaTime = 0.01f;

  void OnStart() override;

  // Number of levels in the catalogue (0 without one).
  int LevelCount() const;
  // The level at index i, or null when there is no catalogue or i is outside it.
  const Level* GetLevel(int i) const;

  static void Describe(engine::TypeBuilder<GameManager>& t) {
    t.Field("TestMode", &GameManager::TestMode)
        .Field("levelsData", &GameManager::levelsData)
        .Field("defaultFixedDeltaTime", &GameManager::defaultFixedDeltaTime);
  }
};

}  // namespace game
