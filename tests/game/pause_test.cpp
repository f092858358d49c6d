// The pause button of the shipped level scene, pressed as a player presses it, on the
// first level's content: the clock stops, the result screen shows its pause variant and
// no shot leaves the gun; continue starts the clock again and the level plays on.

#include "game/screens/pause_control.hpp"

#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/bullet.hpp"
#include "game/screens/result_panel.hpp"
#include "screens_fixture.hpp"

namespace {

using engine::Time;
using game::LevelManager;

constexpr const char* kPause = "Canvas/PauseButton";
constexpr const char* kScreen = "Canvas/ResultPanel/Result/";

class PauseTest : public screens_testing::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The shipped first level alone, whatever the catalogue holds meanwhile.
    auto catalogue = std::make_shared<game::LevelsData>();
    game::Level level;
    level.name = "1";
    std::string err;
    level.sceneTemplate = engine::Resources::LoadTemplate("levels/level01", &err);
    ASSERT_TRUE(level.sceneTemplate) << err;
    level.regularAmmo = 3;
    level.goldAmmo = 1;
    catalogue->levels.push_back(level);
    Open("LevelScene");
    StartWith(catalogue);
    Frames(1);
    lm = LevelManager::Instance();
    ASSERT_NE(lm, nullptr);
    ASSERT_EQ(lm->CurAmmo(), 4);
    ASSERT_EQ(lm->EnemiesAlive(), 1);
  }

  size_t Bullets() { return engine::FindAll<game::Bullet>().size(); }
  engine::Vec2 PanelAt() { return lm->resultPanel->PanelRect->anchoredPosition(); }
  std::string Title() { return engine::FindFirst<game::ResultPanel>()->titleText->text; }
  // Presses and releases on a world point of the play plane.
  void TapWorld(engine::Vec2 p) { TapAt(engine::Camera::main()->WorldToScreenPoint({p.x, p.y, 0}).xy()); }

  LevelManager* lm = nullptr;
};

TEST_F(PauseTest, PauseStopsTheClockWithoutAShotAndContinuePlaysOn) {
  Tap(kPause);
  EXPECT_TRUE(lm->Paused());
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_EQ(lm->CurAmmo(), 4) << "the press on the button fired";
  EXPECT_EQ(Bullets(), 0u);
  // The pause screen stands at once, though a slide cannot run with the clock stopped.
  EXPECT_EQ(PanelAt(), engine::Vec2(0, 0));
  EXPECT_EQ(Title(), "Pause");
  EXPECT_TRUE(Shown(std::string(kScreen) + "ContinueButton"));
  EXPECT_FALSE(Shown(std::string(kScreen) + "NextButton"));
  EXPECT_FALSE(Shown(std::string(kScreen) + "SkipButton"));
  Picture("level_paused.png");

  // Nothing moves while paused, and presses on the pause screen do not shoot.
  const double clock = Time::time();
  RunSeconds(1);
  TapWorld({4, -1.04f});
  EXPECT_EQ(Time::time(), clock);
  EXPECT_EQ(lm->CurAmmo(), 4);
  EXPECT_EQ(Bullets(), 0u);

  Tap(std::string(kScreen) + "ContinueButton");
  EXPECT_FALSE(lm->Paused());
  EXPECT_EQ(Time::timeScale(), 1);
  RunSeconds(0.5);
  EXPECT_GT(Time::time(), clock);
  EXPECT_EQ(PanelAt(), lm->resultPanel->initialPos) << "the pause screen did not slide away";

  // The first level's shot still wins it.
  TapWorld({4, -1.04f});
  EXPECT_EQ(lm->CurAmmo(), 3);
  RunSeconds(1.5);
  EXPECT_TRUE(lm->Completed());
  RunSeconds(2.5);
  EXPECT_EQ(Title(), "Perfect");
}

TEST_F(PauseTest, ContinueGivesBackTheSlowMotionItPaused) {
  lm->StartSequence("SlowMoEffect", lm->SlowMoEffect(1, 0.5f));
  Frames(1);
  Tap(kPause);
  EXPECT_EQ(Time::timeScale(), 0);
  Tap(std::string(kScreen) + "ContinueButton");
  EXPECT_EQ(Time::timeScale(), 0.5f);
  RunSeconds(2.5);
  EXPECT_EQ(Time::timeScale(), 1) << "the slow motion never ended";
  EXPECT_FALSE(lm->slowMo);
}

TEST_F(PauseTest, AWonLevelCannotBePaused) {
  lm->SetEnemiesAlive(0);
  Tap(kPause);
  EXPECT_FALSE(lm->Paused());
  EXPECT_EQ(Time::timeScale(), 1);
  RunSeconds(2.5);
  EXPECT_EQ(Title(), "Perfect") << "the win showed as a pause";
}

}  // namespace
