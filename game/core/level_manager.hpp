#pragma once
// The play state of one level: bullets left, enemies alive, and whether the level is
// being played, paused, won or lost. It lives in the level scene and goes with it,
// together with its pending delayed calls and sequences. At its start it copies the
// current level's content into the scene; then shots and deaths drive it through the
// CurAmmo and EnemiesAlive setters, which hold the rules.

#include <cstdint>
#include <string>

#include "engine/core/reflect.hpp"
#include "game/player/ammo_panel.hpp"
#include "game/ui/ui_panel.hpp"

namespace game {

class LevelManager : public engine::Behaviour {
  RICO_COMPONENT(LevelManager, engine::Behaviour)
 public:
  engine::Ref<UIPanel> resultPanel;
  engine::Ref<AmmoPanel> ammoPanel;
  engine::Template Popup;
  bool active = false;
  bool paused = false;
  bool completed = false;
  bool gameOver = false;
  bool slowMo = false;  // while the slow-motion effect runs
  int32_t curAmmo = 0;
  int32_t enemiesAlive = 0;

  // The controller of the loaded level scene, or null outside one. Never makes one.
  static LevelManager* Instance();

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

  // Game-time slow motion; the physics step shrinks with it, so the simulation keeps
  // the same number of steps per real second. Several may overlap.
  engine::Sequence SlowMoEffect(float length, float scale);
  // A pop-up text over a world point ("Headshot!").
  void ShowPopup(engine::Vec2 Pos, const std::string& Text);
  // Reloads the level, after an interstitial advert when one is due.
  void Restart();
  void BackToMenu();

  void OnCreate() override;
  void OnStart() override;

  static void Describe(engine::TypeBuilder<LevelManager>& t) {
    t.Field("resultPanel", &LevelManager::resultPanel)
        .Field("ammoPanel", &LevelManager::ammoPanel)
        .Field("Popup", &LevelManager::Popup)
        .Field("active", &LevelManager::active)
        .Field("paused", &LevelManager::paused)
        .Field("completed", &LevelManager::completed)
        .Field("gameOver", &LevelManager::gameOver)
        .Field("slowMo", &LevelManager::slowMo)
        .Field("curAmmo", &LevelManager::curAmmo)
        .Field("enemiesAlive", &LevelManager::enemiesAlive)
        .Op("ShowResult", &LevelManager::ShowResult)
        .Op("CheckGameOver", &LevelManager::CheckGameOver)
        .Op("QuietAudio", &LevelManager::QuietAudio)
        .Op("SlowMoEffect", &LevelManager::SlowMoEffectByName)
        .Op("SetPaused", &LevelManager::SetPaused)
        .Op("Restart", &LevelManager::Restart)
        .Op("BackToMenu", &LevelManager::BackToMenu);
  }

 private:
  void ShowResult();
  void CheckGameOver();
  // Fades the master volume to just under a half, in real time.
  engine::Sequence QuietAudio();
  // By name an operation takes one argument: (length, scale).
  engine::Sequence SlowMoEffectByName(engine::Vec2 lengthAndScale) {
    return SlowMoEffect(lengthAndScale.x, lengthAndScale.y);
  }
  void CopyLevelContent(int32_t& regularAmmo, int32_t& goldAmmo);

  bool enemiesCounted_ = false;
  static inline engine::Ref<LevelManager> instance_;
};

}  // namespace game
