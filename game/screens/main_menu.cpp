#include "game/screens/main_menu.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/progress/player_data.hpp"

namespace game {

RICO_REGISTER(MainMenu)

void MainMenu::OnStart() {
  if (optionsPanel) optionsPanel->Close();
  PlayerData::Instance()->StartUp();
}

void MainMenu::OnPlayClick() {
  if (optionsPanel && optionsPanel->visible()) return;
  for (auto* o : {&logo, &settingsButton, &playButtonEffect})
    if (*o) (*o)->SetActive(false);
  Shoot();
  Invoke("LoadLevelSelectScene", kLoadDelay);
}

void MainMenu::Shoot() {
  if (!shootPos) return;
  const engine::Vec3 at = shootPos->transform().position();
  if (ammoTemplate) {
    const engine::Quat turn =
        targetPos ? engine::Quat::Euler(targetPos->transform().eulerAngles()) : engine::Quat{};
    engine::Instantiate(ammoTemplate, at, turn);
  }
  if (shotTemplate) engine::Instantiate(shotTemplate, at, engine::Quat{});
}

void MainMenu::LoadLevelSelectScene() {
  engine::SceneManager::LoadScene("LevelSelect");
}

}  // namespace game
