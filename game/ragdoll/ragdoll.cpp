#include "game/ragdoll/ragdoll.hpp"

#include "game/core/level_manager.hpp"

namespace game {

RICO_REGISTER(Ragdoll)

void Ragdoll::SetIsAlive(bool alive) {
  isAlive = alive;
  if (!alive) OnDead();
}

void Ragdoll::OnDead() {
  // Every figure's death counts, whatever its tag: a bystander's can end the level too.
  if (LevelManager* lm = LevelManager::Instance()) lm->SetEnemiesAlive(lm->EnemiesAlive() - 1);
}

}  // namespace game
