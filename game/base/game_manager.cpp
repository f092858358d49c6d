/*
 * Asks for 60 frames a second and guards access to the level catalogue.
 */
#include "game/base/game_manager.hpp"

#include "engine/core/time.hpp"

namespace game {

RICO_REGISTER(GameManager)

void GameManager::OnStart() {
  engine::Time::SetTargetFrameRate(60);
}

int GameManager::LevelCount() const {
  return levelsData ? static_cast<int>(levelsData->levels.size()) : 0;
}

const Level* GameManager::GetLevel(int i) const {
  // Covers a missing catalogue too: the count is then 0.
  if (i < 0 || i >= LevelCount()) return nullptr;
  return &levelsData->levels[static_cast<size_t>(i)];
}

}  // namespace game
