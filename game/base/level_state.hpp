#pragma once
// The play state of the level being played, as the level's systems see it: bullets
// left, enemies alive, and whether the level is being played, paused, won or lost.
// Systems read it and report to it what happened (a shot, a death, an enemy that
// appears); its setters hold the rules. What follows from a change — the result
// screen, the fade of the sound, the icons — is the level controller's (game/level),
// which is the one implementation and hears of each change through the hooks below.

#include <cstdint>
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/reflect.hpp"

namespace game {

class LevelState : public engine::Behaviour {
  RICO_COMPONENT(LevelState, engine::Behaviour)
 public:
  bool active = false;
  bool paused = false;
  bool completed = false;
  bool gameOver = false;
  bool slowMo = false;  // while the slow-motion effect runs
  int32_t curAmmo = 0;
  int32_t enemiesAlive = 0;

  // The loaded level's state, or null outside a level scene.
  static LevelState* Instance();

  bool Active() const { return active; }
  void SetActive(bool b) { active = b; }
  bool Paused() const { return paused; }
  void SetPaused(bool b) { paused = b; }
  bool Completed() const { return completed; }
  void SetCompleted(bool b);
  bool GameOver() const { return gameOver; }
  void SetGameOver(bool b);
  int32_t CurAmmo() const { return curAmmo; }
  // Only a decrease by exactly one is a shot; anything else is ignored.
  void SetCurAmmo(int32_t v);
  int32_t EnemiesAlive() const { return enemiesAlive; }
  void SetEnemiesAlive(int32_t v);
  // True once the level start has counted its enemies; a living enemy that appears
  // afterwards reports itself through EnemyAppeared and adds one.
  bool EnemiesCounted() const { return enemiesCounted_; }
  void EnemyAppeared() { ++enemiesAlive; }

  // A pop-up text over a world point ("Headshot!").
  virtual void ShowPopup(engine::Vec2 Pos, const std::string& Text) {}
  // Game-time slow motion for `length` game seconds at `scale`.
  virtual void StartSlowMo(float length, float scale) {}

  static void Describe(engine::TypeBuilder<LevelState>& t) {
    t.Field("active", &LevelState::active)
        .Field("paused", &LevelState::paused)
        .Field("completed", &LevelState::completed)
        .Field("gameOver", &LevelState::gameOver)
        .Field("slowMo", &LevelState::slowMo)
        .Field("curAmmo", &LevelState::curAmmo)
        .Field("enemiesAlive", &LevelState::enemiesAlive)
        .Op("SetPaused", &LevelState::SetPaused);
  }

 protected:
  // The start of a level: the state as the level begins, without side effects.
  void Begin(int32_t ammo, int32_t enemies);
  virtual void OnShotCounted() {}
  virtual void OnLastShot() {}
  virtual void OnWon() {}
  virtual void OnLost() {}

 private:
  bool enemiesCounted_ = false;
  static inline engine::Ref<LevelState> instance_;
};

}  // namespace game
