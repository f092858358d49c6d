// The main menu and its options overlay as shipped, tapped as a player taps them: the
// play button's shot and delayed level selection, the pause while the options are
// open, the three switches with their stored record, sound on and off, the community
// page, and the stored sound switch at the next start.

#include "game/screens/main_menu.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/time.hpp"
#include "engine/device/device.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/screens/options_panel.hpp"
#include "screens_fixture.hpp"

namespace {

using engine::Audio;
using engine::Time;
using game::MainMenu;
using game::OptionsPanel;
using game::PlayerData;

class MainMenuTest : public screens_testing::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    OpenMenu();
  }
  void OpenMenu() {
    Open("MainMenu");
    Frames(1);
    menu = engine::FindFirst<MainMenu>();
    ASSERT_NE(menu, nullptr);
    options = menu->optionsPanel.get();
    ASSERT_NE(options, nullptr);
  }
  void OpenOptions() {
    Tap("Canvas/OptionsButton");
    ASSERT_TRUE(options->visible());
  }
  static constexpr const char* kWindow = "Canvas/Options/Window/";

  MainMenu* menu = nullptr;
  OptionsPanel* options = nullptr;
};

TEST_F(MainMenuTest, PlayFiresTheShotAndOpensTheLevelSelectionFourTenthsLater) {
  EXPECT_FALSE(options->visible());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  Tap("Canvas/PlayButton");
  EXPECT_FALSE(Shown("Canvas/Logo"));
  EXPECT_FALSE(Shown("Canvas/OptionsButton"));
  EXPECT_FALSE(Shown("Canvas/PlayEffect"));
  engine::Object* bullet = rt->FindObject("Bullet");
  ASSERT_NE(bullet, nullptr);
  EXPECT_NEAR(bullet->transform().eulerAngles().z, menu->targetPos->transform().eulerAngles().z,
              0.01f);
  EXPECT_NE(rt->FindObject("MuzzleFlash"), nullptr);

  RunSeconds(0.35);
  EXPECT_EQ(rt->activeScene().name, "MainMenu");
  RunSeconds(0.1);
  EXPECT_EQ(rt->activeScene().name, "LevelSelect");
}

TEST_F(MainMenuTest, TheOptionsPauseTheMenuAndPlayIsIgnoredWhileTheyAreOpen) {
  OpenOptions();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(options->anim->IsInState("OptionsPanel"));
  // The overlay covers the play button: the tap lands on it, and a press by any other
  // way is refused too.
  Tap("Canvas/PlayButton");
  menu->OnPlayClick();
  RunSeconds(1);
  EXPECT_TRUE(Shown("Canvas/Logo"));
  EXPECT_EQ(rt->FindObject("Bullet"), nullptr);
  EXPECT_EQ(rt->activeScene().name, "MainMenu");

  Tap(std::string(kWindow) + "Close");
  EXPECT_FALSE(options->visible());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(MainMenuTest, TheDelayOfThePlayButtonStandsStillWhileTheOptionsAreOpen) {
  Tap("Canvas/PlayButton");
  options->Show();
  RunSeconds(2);
  EXPECT_EQ(rt->activeScene().name, "MainMenu");
  options->Close();
  RunSeconds(0.45);
  EXPECT_EQ(rt->activeScene().name, "LevelSelect");
}

TEST_F(MainMenuTest, EachSwitchFlipsOneSettingShowsItsOffImageAndStoresTheRecord) {
  struct Switch {
    const char* button;
    bool PlayerData::*field;
    const char* key;
  };
  OpenOptions();
  // A first start stores blood off: its switch opens showing "off".
  EXPECT_TRUE(Shown(std::string(kWindow) + "BloodRow/BloodButton/OffImage"));
  EXPECT_FALSE(Shown(std::string(kWindow) + "SoundRow/SoundButton/OffImage"));
  for (Switch s : {Switch{"SoundRow/SoundButton", &PlayerData::sound, "sound"},
                   Switch{"SlowMoRow/SlowMoButton", &PlayerData::slowMo, "slowMo"},
                   Switch{"BloodRow/BloodButton", &PlayerData::blood, "blood"}}) {
    SCOPED_TRACE(s.key);
    const std::string path = std::string(kWindow) + s.button;
    PlayerData& pd = Record();
    const bool before = pd.*s.field;
    const nlohmann::json storedBefore = StoredRecord();
    for (bool expected : {!before, before}) {
      Tap(path);
      EXPECT_EQ(pd.*s.field, expected);
      EXPECT_EQ(Shown(path + "/OffImage"), !expected);
      nlohmann::json stored = StoredRecord();
      EXPECT_EQ(stored[s.key], expected);
      // Exactly one setting moved.
      stored[s.key] = before;
      EXPECT_EQ(stored, storedBefore);
    }
  }
  bool clicked = false;
  for (const auto& p : Audio::Playing()) clicked |= p.clip == "click";
  EXPECT_TRUE(clicked);
}

TEST_F(MainMenuTest, SoundOffSilencesEverythingAtOnceAndOnRestoresFullVolume) {
  Audio::SetMasterVolume(0.48f);  // as a level's end leaves it
  OpenOptions();
  Tap(std::string(kWindow) + "SoundRow/SoundButton");
  EXPECT_FALSE(Record().sound);
  EXPECT_FLOAT_EQ(Audio::masterVolume(), 0);
  Tap(std::string(kWindow) + "SoundRow/SoundButton");
  EXPECT_FLOAT_EQ(Audio::masterVolume(), 1);
}

TEST_F(MainMenuTest, TheStoredSoundSwitchHoldsAtTheNextStart) {
  OpenOptions();
  Tap(std::string(kWindow) + "SoundRow/SoundButton");
  Relaunch();
  OpenMenu();
  EXPECT_FALSE(Record().sound);
  EXPECT_FLOAT_EQ(Audio::masterVolume(), 0);

  // Switched on, coming back to the menu after a level's fade sounds at full volume.
  Record().sound = true;
  Audio::SetMasterVolume(0.48f);
  OpenMenu();
  EXPECT_FLOAT_EQ(Audio::masterVolume(), 1.0f);
}

TEST_F(MainMenuTest, TheCommunityButtonOpensTheConfiguredPage) {
  engine::Device::ClearOpenedUrls();
  OpenOptions();
  Tap(std::string(kWindow) + "CommunityButton");
  ASSERT_EQ(engine::Device::openedUrls().size(), 1u);
  EXPECT_EQ(engine::Device::openedUrls()[0], options->FBURL);
  EXPECT_TRUE(options->FBURL.starts_with("https://"));
}

TEST_F(MainMenuTest, WhatThePlayerSees) {
  const engine::Color blue{0x21 / 255.f, 0x9e / 255.f, 0xbc / 255.f, 1};
  const engine::Color orange{0xff / 255.f, 0xb7 / 255.f, 0x03 / 255.f, 1};
  const engine::Color grey{0x6c / 255.f, 0x75 / 255.f, 0x7d / 255.f, 1};
  const engine::Color windowFill{0x35 / 255.f, 0x38 / 255.f, 0x53 / 255.f, 1};
  engine::Image menuPicture = Picture("main_menu.png");
  EXPECT_TRUE(Near(ColourAt(menuPicture, "Canvas/PlayButton", {-70, -20}), blue));
  EXPECT_TRUE(Near(ColourAt(menuPicture, "Canvas/OptionsButton", {-110, -10}), orange));

  OpenOptions();
  RunSeconds(0.5);  // the overlay's appearance runs in real time
  engine::Image optionsPicture = Picture("options.png");
  EXPECT_TRUE(Near(ColourAt(optionsPicture, "Canvas/Options/Window", {-300, 150}), windowFill));
  EXPECT_TRUE(Near(
      ColourAt(optionsPicture, std::string(kWindow) + "SoundRow/SoundButton", {-70, -16}), orange));
  EXPECT_TRUE(Near(
      ColourAt(optionsPicture, std::string(kWindow) + "BloodRow/BloodButton", {-70, -16}), grey));

  // The same screens in Russian: the longer words still fit their buttons.
  UseLanguage("ru_RU.UTF-8");
  OpenMenu();
  Picture("main_menu_ru.png");
  OpenOptions();
  RunSeconds(0.5);
  Picture("options_ru.png");
  EXPECT_EQ(Find(std::string(kWindow) + "Title")->GetComponent<engine::UiText>()->text,
            "Настройки");
}

}  // namespace
