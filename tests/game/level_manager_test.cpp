// The level state on the test level scene: start, the ammunition rule, completion and
// game over with their delays, the fade of the master volume, slow motion, pop-ups,
// restart and a second controller.

#include "game/level/level_manager.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/time.hpp"
#include "game/base/game_manager.hpp"
#include "game/progress/crypto.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/ragdoll/ragdoll.hpp"
#include "game/widgets/popup.hpp"
#include "game_fixture.hpp"
#include "save_figures.hpp"

namespace level_testing {

// Counts the "OnShow" messages the result panel sends.
class ShowCounter : public engine::Behaviour {
  RICO_COMPONENT(ShowCounter, engine::Behaviour)
 public:
  int shown = 0;
  void OnShow() { ++shown; }
  static void Describe(engine::TypeBuilder<ShowCounter>& t) {
    // Registers the handler under the name the message is sent by.
    t.Op("OnShow", &ShowCounter::OnShow);
  }
};
RICO_REGISTER(ShowCounter)

}  // namespace level_testing

namespace {

using engine::Time;
using game::LevelManager;
using level_testing::ShowCounter;
using testing::ElementsAre;

// Every test starts in a freshly loaded test level. The pointers lm and counter belong to the
// scene loaded last, so a test that loads the level again must go through StartLevel or fetch the
// controller anew.
class LevelTest : public game_testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartLevel();
  }
  // The panel is reached through the canvas's transform because FindObject does not return it
  // while it is hidden. The counter is attached before the first frame runs, so no showing is
  // missed, and the controller is fetched after that frame.
  void StartLevel() {
    LoadScene("level_test");
    counter = rt->FindObject("Canvas")
                  ->transform()
                  .Find("ResultPanel")
                  ->gameObject()
                  .AddComponent<ShowCounter>();
    Frames(1);
    lm = LevelManager::Instance();
    ASSERT_NE(lm, nullptr);
  }
  std::vector<std::string> Icons() { return ChildNames(*rt->FindObject("AmmoPanel")); }
  // SetCurAmmo takes only a decrease by exactly one as a shot, so the new count is derived from
  // the current one. The frame afterwards lets the icons catch up.
  void Shoot() {
    lm->SetCurAmmo(lm->CurAmmo() - 1);
    Frames(1);
  }
  void ShootAll() {
    while (lm->CurAmmo() > 0) Shoot();
  }
  // Only a change from alive to dead counts as a death, so the figure must still be alive here;
  // otherwise the write would do nothing and the test would prove nothing.
  void Kill(const std::string& name) {
    auto* r = rt->FindObject(name)->GetComponent<game::Ragdoll>();
    ASSERT_TRUE(r->IsAlive());
    r->SetIsAlive(false);
  }
  // A stored record that says which level was chosen (test key material).
  void StoreLevelNumber(int curLevel) {
    // The number counts from 0: 1 picks TestLevel2. Callers follow this with Relaunch and then
    // StartLevel, so that a new run reads the record.
    const std::string json = "{\"curLevel\":" + std::to_string(curLevel) + "}";
    rt->settings().SetString(
        "PlayerData", game::Crypto::Encrypt(json, save_figures::kPass, save_figures::kSalt, "SHA1",
                                            2, save_figures::kIv, 256));
    rt->settings().Flush();
  }
  // FindObject finds the panel only while it is active, so null means hidden, not absent.
  bool PanelShown() { return rt->FindObject("ResultPanel") != nullptr; }

  LevelManager* lm = nullptr;
  ShowCounter* counter = nullptr;
};

TEST_F(LevelTest, StartCopiesTheLevelAndSetsUpThePlayState) {
  engine::Object* content = rt->FindObject("TestLevel1");
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->transform().position(), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(lm->CurAmmo(), 5);
  EXPECT_EQ(lm->EnemiesAlive(), 1);  // the bystander does not count
  EXPECT_TRUE(lm->Active());
  EXPECT_FALSE(lm->Paused() || lm->Completed() || lm->GameOver() || lm->slowMo);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_THAT(Icons(), ElementsAre("Ammo", "Ammo", "Ammo", "GoldAmmo", "GoldAmmo"));
  EXPECT_FALSE(PanelShown());
}

TEST_F(LevelTest, TheStoredLevelNumberPicksTheContent) {
  // A later run whose record says level two: two active enemies, an inactive one uncounted.
  StoreLevelNumber(1);
  Relaunch();
  StartLevel();
  EXPECT_NE(rt->FindObject("TestLevel2"), nullptr);
  EXPECT_EQ(lm->EnemiesAlive(), 2);
  EXPECT_EQ(lm->CurAmmo(), 1);
  EXPECT_THAT(Icons(), ElementsAre("Ammo"));
}

TEST_F(LevelTest, OnlyADecreaseByOneIsAShot) {
  // Every value is refused, so each is judged against an unchanged 5: the same count, a drop by
  // two, a rise, a negative count and a jump straight to empty.
  for (int v : {5, 3, 6, -1, 0}) {
    lm->SetCurAmmo(v);
    Frames(1);
    EXPECT_EQ(lm->CurAmmo(), 5) << v;
    EXPECT_EQ(Icons().size(), 5u) << v;
  }
  // Even the refused write of 0 must not start the countdown to a loss. Below, 4 is a real shot
  // but not the last one, so it starts none either.
  EXPECT_FALSE(lm->IsInvoking("CheckGameOver"));
  lm->SetCurAmmo(4);
  Frames(1);
  EXPECT_EQ(lm->CurAmmo(), 4);
  EXPECT_FALSE(lm->IsInvoking("CheckGameOver"));
}

TEST_F(LevelTest, ShotsSpendGoldBulletsFirst) {
  Shoot();
  EXPECT_THAT(Icons(), ElementsAre("Ammo", "Ammo", "Ammo", "GoldAmmo"));
  Shoot();
  EXPECT_THAT(Icons(), ElementsAre("Ammo", "Ammo", "Ammo"));
  Shoot();
  Shoot();
  Shoot();
  EXPECT_TRUE(Icons().empty());
  EXPECT_EQ(lm->CurAmmo(), 0);
  EXPECT_NE(rt->FindObject("AmmoPanel"), nullptr);
}

TEST_F(LevelTest, TheLastShotLosesThreeSecondsLaterWithEnemiesLeft) {
  ShootAll();
  EXPECT_TRUE(lm->IsInvoking("CheckGameOver"));
  // The two waits straddle the delay: 2.9 seconds is just before the check, 3.1 just after it.
  RunSeconds(2.9);
  EXPECT_TRUE(lm->Active());
  EXPECT_FALSE(lm->GameOver());
  RunSeconds(0.2);
  EXPECT_TRUE(lm->GameOver());
  EXPECT_FALSE(lm->Active());
  EXPECT_FALSE(lm->Completed());
  // Shown at once, and only once: the last shot scheduled a single check.
  EXPECT_TRUE(PanelShown());
  RunSeconds(5);
  EXPECT_EQ(counter->shown, 1);
  // A death after the loss changes the count and nothing else.
  Kill("Enemy");
  EXPECT_EQ(lm->EnemiesAlive(), 0);
  EXPECT_FALSE(lm->Completed());
}

TEST_F(LevelTest, AKillInsideTheThreeSecondsWinsAndThePanelFollowsTwoSecondsLater) {
  ShootAll();
  RunSeconds(2.5);
  // Counted from the last shot, the kill comes at 2.5 seconds, the pending check at 3 and the
  // panel at 4.5. The waits below look at 4.4 and 4.6, so the check has already run by the first
  // look.
  Kill("Enemy");
  EXPECT_TRUE(lm->Completed());
  EXPECT_FALSE(lm->Active());
  RunSeconds(1.9);
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(lm->GameOver());  // the pending check found no enemy
  RunSeconds(0.2);
  EXPECT_TRUE(PanelShown());
  RunSeconds(3);
  EXPECT_EQ(counter->shown, 1);
  EXPECT_FALSE(lm->GameOver());
}

TEST_F(LevelTest, ABystandersDeathLowersNothingAndAnEnemyDiesOnce) {
  Kill("Bystander");
  EXPECT_EQ(lm->EnemiesAlive(), 1);
  EXPECT_FALSE(lm->Completed()) << "the enemy still stands";
  auto* enemy = rt->FindObject("Enemy")->GetComponent<game::Ragdoll>();
  // Written directly and not through Kill, which insists that the figure is alive and would fail
  // on the second write. Counting the death twice would leave -1 enemies.
  enemy->SetIsAlive(false);
  enemy->SetIsAlive(false);  // a second write of false is no second death
  EXPECT_EQ(lm->EnemiesAlive(), 0);
  EXPECT_TRUE(lm->Completed());
  RunSeconds(2.1);
  EXPECT_EQ(counter->shown, 1);
}

// Winning takes the death of an enemy and losing takes an enemy left when the check runs; with
// only a bystander, neither can happen. The four seconds after the last shot cover the check at
// three.
TEST_F(LevelTest, ALevelWithoutEnemiesNeverEnds) {
  StoreLevelNumber(2);
  Relaunch();
  StartLevel();
  EXPECT_EQ(lm->EnemiesAlive(), 0);
  ShootAll();
  RunSeconds(4);
  EXPECT_TRUE(lm->Active());
  EXPECT_FALSE(lm->Completed() || lm->GameOver());
  Kill("Bystander");
  EXPECT_EQ(lm->EnemiesAlive(), 0);
  EXPECT_FALSE(lm->Completed());
}

TEST_F(LevelTest, ALostBallWhileACheckIsPendingShowsTheResultAgain) {
  ShootAll();
  // Shows the result at once but does not cancel the check due at three seconds. That check still
  // finds the enemy alive and shows the result a second time.
  lm->SetGameOver(true);
  EXPECT_EQ(counter->shown, 1);
  RunSeconds(3.1);
  EXPECT_EQ(counter->shown, 2);
}

TEST_F(LevelTest, TheFadeEndsNearHalfVolumeInRealTimeAndDoesNotFadeAgain) {
  ASSERT_FLOAT_EQ(engine::Audio::masterVolume(), 1.0f);
  Kill("Enemy");
  Time::SetTimeScale(0);  // real time: a paused game still fades
  const double dt = 0.005;
  RunSeconds(0.45, dt);
  EXPECT_GT(engine::Audio::masterVolume(), 0.5f);
  EXPECT_TRUE(lm->IsSequenceRunning("QuietAudio"));
  RunSeconds(0.2, dt);
  EXPECT_FALSE(lm->IsSequenceRunning("QuietAudio"));
  const float ended = engine::Audio::masterVolume();
  // The fade stops a little below half and is not clamped to 0.5.
  EXPECT_NEAR(ended, 0.48f, 1e-4f);
  EXPECT_LT(ended, 0.5f);

  // The fade does not run again within the level.
  RunSeconds(0.5, dt);
  // Compared exactly, since even one more step of the fade would change the value.
  EXPECT_EQ(engine::Audio::masterVolume(), ended);
}

TEST_F(LevelTest, TheNextSceneSoundsAsLoudAsTheFirstOrStaysSilent) {
  game::SoundManager::Instance();  // the game's scenes hold it; it outlives them
  for (bool soundOn : {true, false}) {
    SCOPED_TRACE(soundOn);
    // Set before StartLevel, because the starting volume is chosen from it while the scene starts.
    game::PlayerData::Instance()->sound = soundOn;
    Time::SetTimeScale(1);
    StartLevel();
    EXPECT_FLOAT_EQ(engine::Audio::masterVolume(), soundOn ? 1.0f : 0.0f);
    Kill("Enemy");
    // One second is more than the whole fade takes; the test above sees it finished within 0.65.
    RunSeconds(1, 0.005);
    // With sound off the volume is 0 already, so the second bound only asks that the fade does not
    // make it audible.
    EXPECT_LT(engine::Audio::masterVolume(), soundOn ? 0.5f : 0.01f) << "the end's fade";
    // The next level, as the result screen's Next or Restart loads it.
    StartLevel();
    EXPECT_FLOAT_EQ(engine::Audio::masterVolume(), soundOn ? 1.0f : 0.0f);
    // Its own end fades it again.
    Kill("Enemy");
    RunSeconds(1, 0.005);
    if (soundOn) {
      EXPECT_NEAR(engine::Audio::masterVolume(), 0.48f, 1e-4f);
    }
  }
}

TEST_F(LevelTest, SlowMotionScalesTimeAndTheStepForOneGameSecond) {
  // The vector holds the duration in game seconds and the time scale. One game second at half
  // speed lasts two real ones, hence the looks at 1.9 and 2.1; the physics step shrinks by the
  // same factor, from 0.01 to 0.005.
  lm->StartSequence("SlowMoEffect", engine::Vec2{1, 0.5f});
  EXPECT_TRUE(lm->slowMo);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.005f);
  RunSeconds(1.9);
  EXPECT_TRUE(lm->slowMo);
  RunSeconds(0.2);  // two real seconds in all
  EXPECT_FALSE(lm->slowMo);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
}

TEST_F(LevelTest, OverlappingSlowMotionsEndWithTheFirst) {
  lm->StartSequence("SlowMoEffect", engine::Vec2{1, 0.5f});
  RunSeconds(0.5);
  lm->StartSequence("SlowMoEffect", engine::Vec2{1, 0.5f});
  // The first effect ends at 2.0 real seconds and puts the scale back to 1. By then the second,
  // begun at 0.5, has used 0.75 of its game second; the remaining 0.25 passes at full speed, so it
  // ends at 2.25 and not at 2.5. The looks at 2.1 and 2.4 fall on either side.
  RunSeconds(1.6);  // the first has ended
  EXPECT_FALSE(lm->slowMo);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
  EXPECT_TRUE(lm->IsSequenceRunning("SlowMoEffect"));
  RunSeconds(0.3);
  EXPECT_FALSE(lm->IsSequenceRunning("SlowMoEffect"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(LevelTest, TheResultDuringSlowMotionRestoresTheTimeScaleButNotYetTheStep) {
  lm->StartSequence("SlowMoEffect", engine::Vec2{1, 0.5f});
  RunSeconds(0.5);  // a quarter of a game second
  // The result sets the scale to 1 while the effect keeps running, and only the effect's end
  // restores the step. Its remaining 0.75 game seconds now take 0.75 real ones, so it still runs
  // after 0.7 and is over after 0.8.
  lm->SetGameOver(true);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.005f);
  RunSeconds(0.7);
  EXPECT_TRUE(lm->slowMo);
  RunSeconds(0.1);
  EXPECT_FALSE(lm->slowMo);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
}

TEST_F(LevelTest, PopupIsCopiedWithItsPointAndText) {
  lm->ShowPopup({2, 3}, "Headshot!");
  auto popups = rt->FindAll<game::Popup>();
  ASSERT_EQ(popups.size(), 1u);
  // The point is handed over as data, with z set to 0; it does not move the pop-up itself.
  EXPECT_EQ(popups[0]->collisionPoint, (engine::Vec3{2, 3, 0}));
  EXPECT_EQ(popups[0]->popupString, "Headshot!");
  EXPECT_EQ(popups[0]->transform().position(),
            (engine::Vec3{1, 2, 0}));  // where its template puts it
  RunSeconds(0.6);
  EXPECT_TRUE(rt->FindAll<game::Popup>().empty());
}

TEST_F(LevelTest, ASecondControllerRemovesOnlyItsOwnComponent) {
  engine::Object* other = engine::CreateObject("Other");
  other->AddComponent<LevelManager>();
  Frames(1);
  EXPECT_EQ(other->GetComponent<LevelManager>(), nullptr);
  // Only the surplus component goes; the object that carried it stays, along with whatever else it
  // holds.
  EXPECT_FALSE(other->IsDestroyed());
  EXPECT_EQ(LevelManager::Instance(), lm);
  EXPECT_EQ(rt->FindAll<LevelManager>().size(), 1u);
}

TEST_F(LevelTest, RestartReloadsTheLevelAndKeepsTheSingletons) {
  game::PlayerData* pd = game::PlayerData::Instance();
  ShootAll();
  // From here lm belongs to the scene being replaced, so the test goes on with the instance
  // fetched after the reload. The shots before it leave a loss check pending, which must not reach
  // the new level.
  lm->Restart();
  Frames(2);
  LevelManager* fresh = LevelManager::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->CurAmmo(), 5);
  EXPECT_TRUE(fresh->Active());
  EXPECT_EQ(game::PlayerData::Instance(), pd);
  EXPECT_EQ(rt->FindAll<game::PlayerData>().size(), 1u);
  // The old controller's pending check went with it.
  RunSeconds(3.5);
  EXPECT_FALSE(fresh->GameOver());
}

TEST_F(LevelTest, BackToMenuLoadsTheLevelSelection) {
  lm->BackToMenu();
  // Only the request is checked: the scene is not replaced within the call but at a later point.
  EXPECT_TRUE(rt->sceneLoadPending());
}

}  // namespace
