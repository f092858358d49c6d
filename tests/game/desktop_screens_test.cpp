// The shipped screens on a desktop, driven headless through the engine's input: keys,
// the window's focus, the level's number and first hint, the sounds of presses, and the
// laser sight against a wall.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_system.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/player_controller.hpp"
#include "game/screens/main_menu.hpp"
#include "game/screens/options_panel.hpp"
#include "game/screens/result_panel.hpp"
#include "screens_fixture.hpp"

namespace {

using engine::Input;
using engine::Key;
using engine::Time;
using game::LevelManager;

class DesktopTest : public screens_testing::ScreensTest {
 protected:
  LevelManager* OpenLevel(int index, std::shared_ptr<const game::LevelsData> catalogue = nullptr) {
    Open("LevelScene");
    if (catalogue) game::GameManager::Instance()->levelsData = std::move(catalogue);
    Record().curLevel = index;
    Frames(2);
    return LevelManager::Instance();
  }
  void Press(Key k) {
    Input::InjectKey(k, true);
    Frames(1);
    Input::InjectKey(k, false);
    Frames(1);
  }
  std::string Title() { return engine::FindFirst<game::ResultPanel>()->titleText->text; }
  bool PauseButtonShown() {
    engine::Object* b = Find("Canvas/PauseButton");
    return b && b->GetComponent<engine::UiButton>()->enabled() &&
           b->transform().Find("Icon")->gameObject().activeInHierarchy();
  }
  // A sound of this clip began within the last press (a tap is two frames).
  bool JustPlayed(const std::string& clip) {
    for (const auto& p : engine::Audio::Playing())
      if (p.clip == clip && p.elapsed < 0.05) return true;
    return false;
  }
};

TEST_F(DesktopTest, EscapePausesAndContinuesALevel) {
  LevelManager* lm = OpenLevel(0);
  ASSERT_TRUE(lm->Active());
  Press(Key::Escape);
  EXPECT_TRUE(lm->Paused());
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_EQ(Title(), "Pause");
  EXPECT_TRUE(Shown("Canvas/ResultPanel/Result/ContinueButton"));
  EXPECT_FALSE(PauseButtonShown()) << "the pause button stays over the pause screen";
  Press(Key::Escape);
  EXPECT_FALSE(lm->Paused());
  EXPECT_EQ(Time::timeScale(), 1);
  RunSeconds(0.5);
  EXPECT_EQ(lm->resultPanel->PanelRect->anchoredPosition(), lm->resultPanel->initialPos);
  EXPECT_TRUE(PauseButtonShown());
}

TEST_F(DesktopTest, LosingTheWindowsFocusPausesTheLevel) {
  LevelManager* lm = OpenLevel(0);
  Input::InjectFocus(false);
  Frames(1);
  EXPECT_FALSE(Input::hasFocus());
  EXPECT_TRUE(lm->Paused());
  EXPECT_EQ(Title(), "Pause");
  const double clock = Time::time();
  RunSeconds(1);
  EXPECT_EQ(Time::time(), clock) << "the clock ran on behind another window";
  // Coming back does not continue by itself: the player finds the pause screen.
  Input::InjectFocus(true);
  Frames(1);
  EXPECT_TRUE(Input::hasFocus());
  EXPECT_TRUE(lm->Paused());
  Tap("Canvas/ResultPanel/Result/ContinueButton");
  EXPECT_FALSE(lm->Paused());
}

TEST_F(DesktopTest, ThePauseButtonGoesWhileTheResultScreenShows) {
  struct Case {
    const char* what;
    bool won;
  };
  for (Case c : {Case{"won", true}, Case{"lost", false}}) {
    SCOPED_TRACE(c.what);
    LevelManager* lm = OpenLevel(0);
    EXPECT_TRUE(PauseButtonShown());
    if (c.won) {
      lm->enemiesAlive = 1;
      lm->SetEnemiesAlive(0);
    } else {
      lm->SetGameOver(true);
    }
    RunSeconds(2.5);
    EXPECT_FALSE(PauseButtonShown());
    // Escape on a result screen neither pauses it nor leaves it.
    Press(Key::Escape);
    EXPECT_FALSE(lm->Paused());
    EXPECT_EQ(rt->activeScene().name, "LevelScene");
  }
}

TEST_F(DesktopTest, EscapeOnTheMenusGoesBackClosesTheOptionsAndAsksBeforeQuitting) {
  Open("MainMenu");
  Frames(2);
  auto* menu = Find("Menu")->GetComponent<game::MainMenu>();
  EXPECT_TRUE(Shown("Canvas/QuitButton"));
  EXPECT_FALSE(Shown("Canvas/QuitQuestion"));
  // Escape asks; Escape again (or No) takes the question back.
  Press(Key::Escape);
  EXPECT_TRUE(Shown("Canvas/QuitQuestion"));
  Press(Key::Escape);
  EXPECT_FALSE(Shown("Canvas/QuitQuestion"));
  Tap("Canvas/QuitButton");
  EXPECT_TRUE(menu->asking());
  Tap("Canvas/QuitQuestion/Window/No");
  EXPECT_FALSE(menu->asking());
  // With the options open Escape closes them, and only them.
  Tap("Canvas/OptionsButton");
  EXPECT_TRUE(Shown("Canvas/Options"));
  Press(Key::Escape);
  EXPECT_FALSE(Shown("Canvas/Options"));
  EXPECT_FALSE(Shown("Canvas/QuitQuestion"));
  EXPECT_EQ(Time::timeScale(), 1);
  // The level grid: Escape goes back to the menu.
  Open("LevelSelect");
  Frames(2);
  Press(Key::Escape);
  Frames(1);
  EXPECT_EQ(rt->activeScene().name, "MainMenu");
}

TEST_F(DesktopTest, TheLevelShowsItsNumberAndANewPlayerGetsAHintUntilTheFirstShot) {
  LevelManager* lm = OpenLevel(0);
  EXPECT_EQ(lm->levelText->text, "Level 1");
  ASSERT_TRUE(Record().tutor);
  EXPECT_TRUE(Shown("Canvas/TutorHint"));
  EXPECT_EQ(Find("Canvas/TutorHint/Text")->GetComponent<engine::UiText>()->text, "Press, aim, release");
  // The hint does not take the press: the shot leaves the gun.
  const engine::Vec2 p = engine::Camera::main()->WorldToScreenPoint({4, -1.04f, 0}).xy();
  TapAt(p);
  EXPECT_EQ(lm->CurAmmo(), 3);
  EXPECT_FALSE(Shown("Canvas/TutorHint"));

  // Another level, or a player past the tutorial: the number only.
  lm = OpenLevel(2);
  EXPECT_EQ(lm->levelText->text, "Level 3");
  EXPECT_FALSE(Shown("Canvas/TutorHint"));
  Record().tutor = false;
  lm = OpenLevel(0);
  EXPECT_FALSE(Shown("Canvas/TutorHint"));

  UseLanguage("ru_RU.UTF-8");
  Relaunch();
  Open("LevelScene");
  Record().curLevel = 1;
  Frames(2);
  EXPECT_EQ(LevelManager::Instance()->levelText->text, "Уровень 2");
}

TEST_F(DesktopTest, EveryButtonPressClicksAndTheMenusShotSoundsLikeOne) {
  Open("MainMenu");
  Frames(2);
  for (const char* button : {"Canvas/OptionsButton", "Canvas/Options/Window/Close", "Canvas/QuitButton",
                             "Canvas/QuitQuestion/Window/No"}) {
    SCOPED_TRACE(button);
    Tap(button);
    EXPECT_TRUE(JustPlayed("click"));
  }
  Tap("Canvas/PlayButton");
  EXPECT_TRUE(JustPlayed("click"));
  EXPECT_TRUE(JustPlayed("shot")) << "the decorative shot is silent";
  RunSeconds(0.6);
  ASSERT_EQ(rt->activeScene().name, "LevelSelect");
  // A locked level's tile clicks too: the press was heard, the lock says why nothing opens.
  rt->GetSystem<engine::UiSystem>().Layout();
  engine::Object& second = Find("Canvas/LevelWindow/Levels")->transform().children()[1]->gameObject();
  RunSeconds(0.5);
  TapAt(CentreOf(second));
  EXPECT_TRUE(JustPlayed("click"));
  EXPECT_EQ(rt->activeScene().name, "LevelSelect");
  RunSeconds(0.5);
  Tap("Canvas/LevelWindow/Levels/LvlButton");
  EXPECT_TRUE(JustPlayed("click"));
  Frames(1);
  EXPECT_EQ(rt->activeScene().name, "LevelScene");
}

// The laser runs from the muzzle along the aim and ends on the first solid surface:
// a wall in the way cuts it there; with nothing in the way it is drawn at full length;
// a trigger area (water, a barrier) does not stop it.
TEST_F(DesktopTest, TheLaserEndsOnTheFirstWallItMeets) {
  struct Case {
    const char* what;
    nlohmann::json wall;  // null: none
    float endX;           // where the laser should end along x; NAN: full length
  };
  auto box = [](float x, bool trigger) {
    return nlohmann::json{{"name", "Wall"},
                          {"position", {x, 0, 0}},
                          {"components", {{{"type", "BoxShape"}, {"size", {0.5, 12}}, {"isTrigger", trigger}}}}};
  };
  const Case cases[] = {
      {"wall", box(0, false), -0.25f},
      {"nearer wall", box(-3, false), -3.25f},
      {"trigger only", box(0, true), NAN},
      {"nothing", nullptr, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json content = {{"name", "Content"},
                              {"children", {{{"name", "Shooter"}, {"template", "Shooter"}, {"position", {-6, -2, 0}}},
                                            {{"name", "Enemy"}, {"template", "Stickman"}, {"position", {6, -2, 0}}}}}};
    if (!c.wall.is_null()) content["children"].push_back(c.wall);
    auto catalogue = std::make_shared<game::LevelsData>();
    game::Level level;
    level.name = "1";
    level.sceneTemplate = engine::Template("wall", std::make_shared<const nlohmann::json>(content));
    level.regularAmmo = 3;
    catalogue->levels.push_back(level);
    OpenLevel(0, catalogue);
    auto* player = engine::FindFirst<game::PlayerController>();
    ASSERT_NE(player, nullptr);
    // Aim level, across the screen to the right, and hold.
    const engine::Vec2 target = engine::Camera::main()->WorldToScreenPoint({5, -1.6f, 0}).xy();
    Input::InjectPointer(target, true);
    Frames(3);
    engine::SpriteDrawer* laser = player->laser.get();
    ASSERT_TRUE(laser->enabled());
    engine::Transform& t = laser->transform();
    const engine::Vec3 end = t.TransformPoint({laser->size.x, 0, 0});
    if (std::isnan(c.endX)) {
      EXPECT_FLOAT_EQ(laser->size.x, 9) << "cut short with nothing in the way";
    } else {
      EXPECT_NEAR(end.x, c.endX, 0.02f);
      EXPECT_LT(laser->size.x, 9);
    }
    Input::InjectPointer(target, false);
    Frames(1);
  }
}

}  // namespace
