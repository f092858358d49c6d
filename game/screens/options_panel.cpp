/*
 * Each switch flips one flag in the shared PlayerData record, brings its button's off image into
 * line and saves. Sound also takes effect at once through the master volume. Show and Close change
 * the clock together with the object's active state, so switching the object on or off directly
 * would leave the time scale wrong.
 */
#include "game/screens/options_panel.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/device/device.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/progress/player_data.hpp"

namespace game {

RICO_REGISTER(OptionsPanel)

namespace {
PlayerData& Record() {
  PlayerData* pd = PlayerData::Instance();
  pd->StartUp();
  return *pd;
}
void Click() {
  SoundManager::Instance()->PlayClick();
}
}  // namespace

void OptionsPanel::OnCreate() {
  anim = gameObject().GetComponent<engine::Animator>();
}

bool OptionsPanel::visible() const {
  return gameObject().activeSelf();
}

// A missing button or a button without the off image child is skipped, so a layout may leave
// either out.
void OptionsPanel::ShowOffImage(const engine::Ref<engine::UiButton>& button, bool settingOn) {
  if (!button) return;
  if (engine::Transform* off = button->transform().Find(kOffImage))
    off->gameObject().SetActive(!settingOn);
}

void OptionsPanel::Show() {
  gameObject().SetActive(true);
  PlayerData& pd = Record();
  // The images are read from the record at every opening, so they also follow changes made
  // elsewhere.
  ShowOffImage(soundButton, pd.sound);
  ShowOffImage(slowMoButton, pd.slowMo);
  ShowOffImage(bloodButton, pd.blood);
  engine::Time::SetTimeScale(0);
  if (anim) anim->Play(kShowState);
}

void OptionsPanel::Close() {
  // Sets normal speed rather than the speed before Show; MainMenu::OnStart calls this too, even if
  // the panel was never opened.
  engine::Time::SetTimeScale(1);
  gameObject().SetActive(false);
}

void OptionsPanel::SoundButtonClick() {
  Click();
  PlayerData& pd = Record();
  pd.sound = !pd.sound;
  ShowOffImage(soundButton, pd.sound);
  engine::Audio::SetMasterVolume(pd.sound ? 1.0f : 0.0f);
  pd.SaveData();
}

void OptionsPanel::SlowMoButtonClick() {
  Click();
  PlayerData& pd = Record();
  pd.slowMo = !pd.slowMo;
  ShowOffImage(slowMoButton, pd.slowMo);
  pd.SaveData();
}

void OptionsPanel::BloodButtonClick() {
  Click();
  PlayerData& pd = Record();
  pd.blood = !pd.blood;
  ShowOffImage(bloodButton, pd.blood);
  pd.SaveData();
}

void OptionsPanel::NoAdsClick() {
  Click();
  Show();
}

void OptionsPanel::SetNoAdsButtonVisible() {
  // The button goes once the record's noAds flag is set.
  if (noAdsButton) noAdsButton->gameObject().SetActive(!Record().noAds);
}

void OptionsPanel::FBButtonClick() {
  Click();
  if (FBURL.empty()) {
    engine::LogWarning(gameObject().Path() + ": OptionsPanel has no FBURL; nothing to open");
    return;
  }
  engine::Device::OpenUrl(FBURL);
}

}  // namespace game
