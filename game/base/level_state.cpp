/*
 * Applies the rules for shots, deaths, winning and losing, and reports each through a hook. A win
 * or loss clears active before its hook runs.
 */
#include "game/base/level_state.hpp"

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"

namespace game {

LevelState* LevelState::Instance() {
  LevelState* s = instance_.get();
  if (!s || s->IsDestroyed() || s->gameObject().IsDestroyed()) {
    instance_ = engine::FindFirst<LevelState>();
    s = instance_.get();
  }
  return s;
}

void LevelState::Begin(int32_t ammo, int32_t enemies) {
  curAmmo = ammo;
  enemiesAlive = enemies;
  enemiesCounted_ = true;
  active = true;
  paused = false;
  completed = false;
  gameOver = false;
}

// From 3 only 2 passes; from 0, -1 passes, is stored as 0 and calls OnLastShot.
void LevelState::SetCurAmmo(int32_t v) {
  // Widened: v + 1 must not overflow.
  if (static_cast<int64_t>(curAmmo) != static_cast<int64_t>(v) + 1) return;
  // This hook still sees the old count, OnLastShot the new one.
  OnShotCounted();
  curAmmo = v < 0 ? 0 : v;
  if (v <= 0) OnLastShot();
}

void LevelState::SetEnemiesAlive(int32_t v) {
  enemiesAlive = v;
  // Once a level is lost or won, active is false and a last death wins nothing.
  if (v == 0 && active) SetCompleted(true);
}

void LevelState::SetCompleted(bool b) {
  completed = b;
  if (!b) return;
  active = false;
  OnWon();
}

void LevelState::SetGameOver(bool b) {
  gameOver = b;
  if (!b) return;
  active = false;
  OnLost();
}

}  // namespace game
