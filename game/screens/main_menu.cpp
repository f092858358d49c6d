/*
 * Handles the menu's keys and its two ways out, play and quit. Each frame acts on one key at most,
 * and an open question or overlay decides what that key means. Pressing play sets leaving_, which
 * silences the keys and the quit question until the delayed scene load.
 */
#include "game/screens/main_menu.hpp"

#include "engine/app/app.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/progress/player_data.hpp"
#include "game/sound/sound_manager.hpp"

namespace game {

RICO_REGISTER(MainMenu)

void MainMenu::OnStart() {
  // Close also sets the time scale to 1, so the menu starts with a running clock.
  if (optionsPanel) optionsPanel->Close();
  if (quitPanel) quitPanel->SetActive(false);
  PlayerData::Instance()->StartUp();
}

bool MainMenu::asking() const {
  return quitPanel && quitPanel->activeSelf();
}

void MainMenu::OnUpdate() {
  using engine::Input;
  using engine::Key;
  if (leaving_) return;
  if (asking() && Input::GetKeyDown(Key::Return)) {
    Quit();
    return;
  }
  if (!Input::GetKeyDown(Key::Escape)) return;
  if (optionsPanel && optionsPanel->visible()) {
    optionsPanel->Close();
  } else if (asking()) {
    CancelQuit();
  } else {
    AskQuit();
  }
}

void MainMenu::AskQuit() {
  if (leaving_) return;
  if (!quitPanel) {
    engine::LogWarning(gameObject().Path() + ": MainMenu has no quitPanel; quitting without asking");
    Quit();
    return;
  }
  quitPanel->SetActive(true);
}

void MainMenu::CancelQuit() {
  if (quitPanel) quitPanel->SetActive(false);
}

void MainMenu::Quit() {
  engine::RequestQuit(0);
}

void MainMenu::OnPlayClick() {
  // The open overlay stops game time, and the delayed load below counts in game time.
  if (optionsPanel && optionsPanel->visible()) return;
  if (asking()) return;
  leaving_ = true;
  for (auto* o : {&logo, &settingsButton, &playButtonEffect})
    if (*o) (*o)->SetActive(false);
  Shoot();
  Invoke("LoadLevelSelectScene", kLoadDelay);
}

void MainMenu::Shoot() {
  // Without a start point there is neither shot nor sound, but OnPlayClick still goes on to the
  // level selection.
  if (!shootPos) return;
  const engine::Vec3 at = shootPos->transform().position();
  if (ammoTemplate) {
    // Without a target the shot keeps the default rotation.
    const engine::Quat turn =
        targetPos ? engine::Quat::Euler(targetPos->transform().eulerAngles()) : engine::Quat{};
    engine::Instantiate(ammoTemplate, at, turn);
  }
  if (shotTemplate) engine::Instantiate(shotTemplate, at, engine::Quat{});
  SoundManager::Instance()->PlayShot();
}

void MainMenu::LoadLevelSelectScene() {
  engine::SceneManager::LoadScene("LevelSelect");
}

}  // namespace game
