#pragma once
// The options overlay of the main menu: switches for sound, slow motion and blood, a
// no-adverts button and a button that opens the game's community page. While it is
// open the menu stands still (time scale 0). Each switch button has a child named
// "OffImage" that is visible exactly while its setting is off; every switch press
// stores the whole progress record at once.

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/reflect.hpp"
#include "engine/ui/ui_button.hpp"

namespace game {

class OptionsPanel : public engine::Behaviour {
  RICO_COMPONENT(OptionsPanel, engine::Behaviour)
 public:
  static constexpr const char* kOffImage = "OffImage";
  static constexpr const char* kShowState = "OptionsPanel";

  engine::Ref<engine::UiButton> slowMoButton;
  engine::Ref<engine::UiButton> soundButton;
  engine::Ref<engine::UiButton> bloodButton;
  engine::Ref<engine::UiButton> noAdsButton;
  engine::Ref<engine::UiButton> fbButton;
  std::string FBURL;
  engine::Ref<engine::Animator> anim;

  void OnCreate() override;

  void Show();
  void Close();
  void SoundButtonClick();
  void SlowMoButtonClick();
  void BloodButtonClick();
  void NoAdsClick();
  void SetNoAdsButtonVisible();
  void FBButtonClick();

  // Whether the overlay is showing.
  bool visible() const;

  static void Describe(engine::TypeBuilder<OptionsPanel>& t) {
    t.Field("slowMoButton", &OptionsPanel::slowMoButton)
        .Field("soundButton", &OptionsPanel::soundButton)
        .Field("bloodButton", &OptionsPanel::bloodButton)
        .Field("noAdsButton", &OptionsPanel::noAdsButton)
        .Field("fbButton", &OptionsPanel::fbButton)
        .Field("FBURL", &OptionsPanel::FBURL)
        .Op("Show", &OptionsPanel::Show)
        .Op("Close", &OptionsPanel::Close)
        .Op("SoundButtonClick", &OptionsPanel::SoundButtonClick)
        .Op("SlowMoButtonClick", &OptionsPanel::SlowMoButtonClick)
        .Op("BloodButtonClick", &OptionsPanel::BloodButtonClick)
        .Op("NoAdsClick", &OptionsPanel::NoAdsClick)
        .Op("SetNoAdsButtonVisible", &OptionsPanel::SetNoAdsButtonVisible)
        .Op("FBButtonClick", &OptionsPanel::FBButtonClick);
  }

 private:
  static void ShowOffImage(const engine::Ref<engine::UiButton>& button, bool settingOn);
};

}  // namespace game
