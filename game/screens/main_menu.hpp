#pragma once
// The main menu: its play button fires a decorative shot across the menu and, 0.4 s of
// game time later, opens the level selection. While the options overlay is open the
// play button is ignored and the menu's timers stand still.
//
// On a desktop the menu also asks whether to quit: its quit button and Escape open the
// question (`quitPanel`), whose yes ends the game (Return says yes, Escape no). Escape
// closes the options first when they are open.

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
  engine::Ref<engine::Object> quitPanel;

  void OnStart() override;
  void OnUpdate() override;

  void OnPlayClick();
  void Shoot();
  void LoadLevelSelectScene();
  void AskQuit();
  void CancelQuit();
  void Quit();
  bool asking() const;

  static void Describe(engine::TypeBuilder<MainMenu>& t) {
    t.Field("shootPos", &MainMenu::shootPos)
        .Field("targetPos", &MainMenu::targetPos)
        .Field("ammoTemplate", &MainMenu::ammoTemplate)
        .Field("shotTemplate", &MainMenu::shotTemplate)
        .Field("logo", &MainMenu::logo)
        .Field("settingsButton", &MainMenu::settingsButton)
        .Field("playButtonEffect", &MainMenu::playButtonEffect)
        .Field("optionsPanel", &MainMenu::optionsPanel)
        .Field("quitPanel", &MainMenu::quitPanel)
        .Op("OnPlayClick", &MainMenu::OnPlayClick)
        .Op("Shoot", &MainMenu::Shoot)
        .Op("LoadLevelSelectScene", &MainMenu::LoadLevelSelectScene)
        .Op("AskQuit", &MainMenu::AskQuit)
        .Op("CancelQuit", &MainMenu::CancelQuit)
        .Op("Quit", &MainMenu::Quit);
  }

 private:
  bool leaving_ = false;  // play was pressed: the level selection is on its way
};

}  // namespace game
