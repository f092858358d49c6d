#pragma once
// The main menu: its play button fires a decorative shot across the menu and, 0.4 s of
// game time later, opens the level selection. While the options overlay is open the
// play button is ignored and the menu's timers stand still.

#include "engine/core/reflect.hpp"
#include "game/screens/options_panel.hpp"

namespace game {

class MainMenu : public engine::Behaviour {
  RICO_COMPONENT(MainMenu, engine::Behaviour)
 public:
  static constexpr float kLoadDelay = 0.4f;

  engine::Ref<engine::Object> shootPos;   // where the shot starts
  engine::Ref<engine::Object> targetPos;  // its rotation turns the shot
  engine::Template ammoTemplate;
  engine::Template shotTemplate;
  engine::Ref<engine::Object> logo;
  engine::Ref<engine::Object> settingsButton;
  engine::Ref<engine::Object> playButtonEffect;
  engine::Ref<OptionsPanel> optionsPanel;

  void OnStart() override;

  void OnPlayClick();
  void Shoot();
  void LoadLevelSelectScene();

  static void Describe(engine::TypeBuilder<MainMenu>& t) {
    t.Field("shootPos", &MainMenu::shootPos)
        .Field("targetPos", &MainMenu::targetPos)
        .Field("ammoTemplate", &MainMenu::ammoTemplate)
        .Field("shotTemplate", &MainMenu::shotTemplate)
        .Field("logo", &MainMenu::logo)
        .Field("settingsButton", &MainMenu::settingsButton)
        .Field("playButtonEffect", &MainMenu::playButtonEffect)
        .Field("optionsPanel", &MainMenu::optionsPanel)
        .Op("OnPlayClick", &MainMenu::OnPlayClick)
        .Op("Shoot", &MainMenu::Shoot)
        .Op("LoadLevelSelectScene", &MainMenu::LoadLevelSelectScene);
  }
};

}  // namespace game
