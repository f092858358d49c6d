/*
 * Carries one level from scene load to result screen. OnStart reads the player's record, copies
 * the current level's template into the scene, counts the living enemies and passes the bullet and
 * enemy totals to Begin. From then on the inherited play state drives it: hooks for shots, a win
 * or a loss update the panels, and delayed calls or sequences show the result and lower the sound.
 * Time scale, physics step and master volume are set through static engine calls, so OnStart puts
 * both time settings back to normal. Delayed calls go by name and rely on the operations listed in
 * Describe.
 */
#include "game/level/level_manager.hpp"

#include <string>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/mechanisms/triggers.hpp"
#include "game/base/game_manager.hpp"
#include "game/localization/localization_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/ragdoll/ragdoll.hpp"
#include "game/services/ads_manager.hpp"
#include "game/services/analytics_manager.hpp"
#include "game/widgets/popup.hpp"

namespace game {

RICO_REGISTER(LevelManager)

LevelManager* LevelManager::Instance() {
  // The cast gives null when there is no level state, and also when the current one is of another
  // LevelState type, so callers have to test the result.
  return dynamic_cast<LevelManager*>(LevelState::Instance());
}

void LevelManager::OnCreate() {
  // A second controller in the scene removes only itself; its object stays.
  LevelManager* lm = Instance();
  if (lm && lm != this) engine::Destroy(this);
}

void LevelManager::CopyLevelContent(int32_t& regularAmmo, int32_t& goldAmmo) {
  GameManager* gm = GameManager::Instance();
  PlayerData* pd = PlayerData::Instance();
  pd->StartUp();  // the record must be read before its level number is
  const Level* level = gm->GetLevel(pd->curLevel);
  // Returning here leaves both counts as the caller set them; OnStart passes zeros, so the level
  // begins with no bullets.
  if (!level) {
    engine::LogError(gameObject().Path() + ": no level " + std::to_string(pd->curLevel) +
                     " in the catalogue" +
                     (gm->levelsData ? " \"" + gm->levelsData->assetName + "\" of " +
                                           std::to_string(gm->LevelCount()) + " levels"
                                     : " (GameManager has no levelsData)") +
                     "; the level starts empty");
    return;
  }
  regularAmmo = level->regularAmmo;
  goldAmmo = level->goldAmmo;
  // The bullet counts are already filled in at this point, so a level without a template still
  // starts with its ammunition.
  if (!level->sceneTemplate) {
    engine::LogWarning(gameObject().Path() + ": level " + std::to_string(pd->curLevel) +
                       " has no sceneTemplate");
    return;
  }
  engine::Instantiate(level->sceneTemplate, engine::Vec3{0, 0, 0}, transform().rotation());
}

void LevelManager::OnStart() {
  int32_t regularAmmo = 0, goldAmmo = 0;
  // This has to come first: it loads the record whose curLevel and tutor are read below, and it
  // brings in the figures that the enemy count looks for.
  CopyLevelContent(regularAmmo, goldAmmo);

  // A slow motion cut off by a reload never reaches the lines that restore the speed, so the new
  // level does it here.
  engine::Time::SetFixedDeltaTime(GameManager::Instance()->defaultFixedDeltaTime);
  engine::Time::SetTimeScale(1);

  if (ammoPanel) ammoPanel->SetAmmoCount(regularAmmo, goldAmmo);

  PlayerData* pd = PlayerData::Instance();
  if (levelText) {
    LocalizationManager* words = LocalizationManager::Instance();
    // curLevel counts from zero, so 0 is shown as "Level 1" with the default key and no
    // localization manager.
    levelText->SetText((words ? words->GetWord(levelKey) : levelKey) + " " + std::to_string(pd->curLevel + 1));
  }
  if (tutorHint) tutorHint->SetActive(pd->tutor && pd->curLevel == 0);

  // The copied content is in the scene already: its living enemies count.
  int32_t enemies = 0;
  for (Ragdoll* r : engine::FindAll<Ragdoll>()) {
    const bool counted = r->gameObject().CompareTag("Enemy") && r->IsAlive();
    // Figures left out of the total are told so too, which keeps each figure's own mark in
    // agreement with the number given to Begin.
    r->SetCountedAsEnemy(counted);
    if (counted) ++enemies;
  }
  Begin(regularAmmo + goldAmmo, enemies);

  AnalyticsManager::Instance()->OnLevelLoaded();
}

void LevelManager::OnShotCounted() {
  if (ammoPanel) ammoPanel->RemoveAmmo();
  // The first shot shows the hint was understood.
  if (tutorHint) tutorHint->SetActive(false);
}

void LevelManager::OnLastShot() {
  // Bullets in flight and falling bodies get three seconds to finish the job.
  Invoke("CheckGameOver", 3);
}

void LevelManager::CheckGameOver() {
  // If the last enemy dies during the three seconds, the count is 0 and this delayed call changes
  // nothing.
  if (enemiesAlive >= 1) SetGameOver(true);
}

void LevelManager::OnWon() {
  // SolutionRunner asks IsInvoking for this same name to learn whether the result is still to
  // come, so the name must match there and in Describe.
  Invoke("ShowResult", 2);
  StartSequence("QuietAudio");
}

void LevelManager::OnLost() {
  ShowResult();
  StartSequence("QuietAudio");
}

void LevelManager::ShowResult() {
  // Slow motion may still be running when the result is due, so the scale goes back to 1 before
  // the panel appears.
  engine::Time::SetTimeScale(1);
  if (resultPanel) resultPanel->Show();
}

engine::Sequence LevelManager::QuietAudio() {
  // Single-precision steps: after 25 the volume is still a hair above 0.5, so the fade
  // takes 26 and ends near 0.48.
  while (engine::Audio::masterVolume() > 0.5f && engine::Audio::masterVolume() > 0) {
    engine::Audio::SetMasterVolume(engine::Audio::masterVolume() - 0.02f);
    // Waiting in real time keeps slow motion from stretching the fade: 26 steps of 0.02 s take a
    // little over half a second.
    co_await engine::WaitRealSeconds{0.02f};
  }
}

engine::Sequence LevelManager::SlowMoEffect(float length, float scale) {
  const float normalStep = GameManager::Instance()->defaultFixedDeltaTime;
  slowMo = true;
  engine::Time::SetTimeScale(scale);
  // The step follows the scale: a normal step of 0.02 at scale 0.25 becomes 0.005.
  engine::Time::SetFixedDeltaTime(normalStep * engine::Time::timeScale());
  // The wait runs in game time, so a length of 0.5 at scale 0.25 lasts about two real seconds.
  co_await engine::WaitSeconds{length};
  engine::Time::SetTimeScale(1);
  engine::Time::SetFixedDeltaTime(GameManager::Instance()->defaultFixedDeltaTime);
  slowMo = false;
}

void LevelManager::StartSlowMo(float length, float scale) {
  StartSequence("SlowMoEffect", SlowMoEffect(length, scale));
}

void LevelManager::ShowPopup(engine::Vec2 Pos, const std::string& Text) {
  if (!Popup) return;
  engine::Object* o = engine::Instantiate(Popup);
  if (!o) return;
  if (auto* p = o->GetComponent<game::Popup>()) {
    p->collisionPoint = engine::Vec3{Pos.x, Pos.y, 0};
    LocalizationManager* words = LocalizationManager::Instance();
    p->popupString = words ? words->GetWord(Text) : Text;
  }
}

void LevelManager::Restart() {
  // Before "::" the language looks up only types and namespaces, so Restart here is not this
  // method. The callback captures nothing and therefore does not need this controller to be alive
  // when the advert ends.
  AdsManager::Instance()->ShowInterstitialAd("restart", [] { Restart::ReloadActiveScene(); });
}

void LevelManager::BackToMenu() {
  engine::SceneManager::LoadScene("LevelSelect");
}

}  // namespace game
