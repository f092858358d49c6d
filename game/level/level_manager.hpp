#pragma once
// The controller of one level: it lives in the level scene and goes with it, together
// with its pending delayed calls and sequences. At its start it copies the current
// level's content into the scene, counts the enemies and sets up the ammunition; then
// it answers the play state's changes (game/base/level_state.hpp) with what the player
// sees and hears: the ammunition icons, the result screen, the fade of the sound, slow
// motion and pop-up texts (in the player's language: a pop-up's text is a key of the
// language file, shown as itself when the file lacks it). It also writes the level's
// number at the top of the screen and, for a new player on the first level, a hint
// that stays until the first shot.

#include <cstdint>
#include <string>

#include "engine/core/reflect.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/base/level_state.hpp"
#include "game/player/ammo_panel.hpp"
#include "game/widgets/ui_panel.hpp"

namespace game {

class LevelManager : public LevelState {
  RICO_COMPONENT(LevelManager, LevelState)
 public:
  engine::Ref<UIPanel> resultPanel;
  engine::Ref<AmmoPanel> ammoPanel;
  engine::Template Popup;
  engine::Ref<engine::UiText> levelText;   // "Level 3"
  engine::Ref<engine::Object> tutorHint;   // shown on level 1 while the tutorial is pending
  std::string levelKey = "Level";

  // The controller of the loaded level scene, or null outside one. Never makes one.
  static LevelManager* Instance();

  // Game-time slow motion; the physics step shrinks with it, so the simulation keeps
  // the same number of steps per real second. Several may overlap.
  engine::Sequence SlowMoEffect(float length, float scale);
  void StartSlowMo(float length, float scale) override;
  void ShowPopup(engine::Vec2 Pos, const std::string& Text) override;
  // Reloads the level, after an interstitial advert when one is due.
  void Restart();
  void BackToMenu();

  void OnCreate() override;
  void OnStart() override;

  static void Describe(engine::TypeBuilder<LevelManager>& t) {
    t.Field("resultPanel", &LevelManager::resultPanel)
        .Field("ammoPanel", &LevelManager::ammoPanel)
        .Field("Popup", &LevelManager::Popup)
        .Field("levelText", &LevelManager::levelText)
        .Field("tutorHint", &LevelManager::tutorHint)
        .Field("levelKey", &LevelManager::levelKey)
        .Op("ShowResult", &LevelManager::ShowResult)
        .Op("CheckGameOver", &LevelManager::CheckGameOver)
        .Op("QuietAudio", &LevelManager::QuietAudio)
        .Op("SlowMoEffect", &LevelManager::SlowMoEffectByName)
        .Op("Restart", &LevelManager::Restart)
        .Op("BackToMenu", &LevelManager::BackToMenu);
  }

 protected:
  void OnShotCounted() override;
  void OnLastShot() override;
  void OnWon() override;
  void OnLost() override;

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
};

}  // namespace game
