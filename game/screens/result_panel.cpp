/*
 * Presents the result screen as pause, fail or win, chosen in that order from the LevelManager's
 * flags. Of the three, only a win writes to the record: it opens the next level, raises the best
 * rating and starts the star sequence. The buttons that leave the level stop that sequence and
 * hand a free function to AdsManager, which changes the scene. While a lost level is showing,
 * OnUpdate keeps the skip button's look in step with the rewarded advert.
 */
#include "game/screens/result_panel.hpp"

#include "engine/anim/clip_animation.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/base/game_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/localization/localization_manager.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/services/ads_manager.hpp"
#include "game/widgets/popup.hpp"

namespace game {

RICO_REGISTER(ResultPanel)

namespace {

// The ways out do not need the screen itself: an advert may close after anything.
PlayerData& Record() {
  PlayerData* pd = PlayerData::Instance();
  pd->StartUp();
  return *pd;
}

int32_t LevelCount() {
  return GameManager::Instance()->LevelCount();
}

void ReloadLevel() {
  // The screen may be left from a pause, where the time scale is 0; the reloaded level would start
  // frozen without this.
  engine::Time::SetTimeScale(1);
  const engine::SceneInfo& scene = engine::SceneManager::ActiveScene();
  // A scene opened from a file (tests, --scene path) has no build index.
  if (scene.buildIndex >= 0) {
    engine::SceneManager::LoadScene(scene.buildIndex);
  } else {
    engine::SceneManager::LoadScene(scene.path);
  }
}

void GoToMenu() {
  engine::Time::SetTimeScale(1);
  // The LevelManager has its own way back to the menu; the direct scene load is only for a scene
  // without one.
  if (LevelManager* lm = LevelManager::Instance()) {
    lm->BackToMenu();
  } else {
    engine::LogWarning("result screen: no LevelManager in the scene; going to the level selection");
    engine::SceneManager::LoadScene("LevelSelect");
  }
}

// The active scene is loaded again, so only curLevel tells one level from the next; it is changed
// and saved before the reload. With 30 levels, index 28 leads to 29 and 29 leads to 0.
void AdvanceLevel() {
  PlayerData& pd = Record();
  // After the last level play continues with the first.
  pd.curLevel = pd.curLevel < LevelCount() - 1 ? pd.curLevel + 1 : 0;
  pd.SaveData();
  ReloadLevel();
}

// Opens the next level without giving any stars, then moves on to it. On the last level there is
// nothing to open, and AdvanceLevel wraps to the first.
void SkipAndAdvance() {
  PlayerData& pd = Record();
  const int32_t next = pd.curLevel + 1;
  if (pd.curLevel < LevelCount() - 1 && next >= 0 &&
      next < static_cast<int32_t>(pd.levelsOpen.size()))
    pd.levelsOpen[next] = true;
  pd.SaveData();
  AdvanceLevel();
}

void Show(const engine::Ref<engine::UiButton>& b, bool on) {
  if (b) b->gameObject().SetActive(on);
}

void Click() {
  SoundManager::Instance()->PlayClick();
}

}  // namespace

void ResultPanel::OnStart() {
  // The panel is looked up once, from the direct parent only; OnContinueClick closes the screen
  // through it.
  if (engine::Transform* p = transform().parent())
    parentUIPanel = p->gameObject().GetComponent<UIPanel>();
}

void ResultPanel::SetTitle(const char* key) {
  if (!titleText) return;
  LocalizationManager* loc = LocalizationManager::Instance();
  // Without a LocalizationManager the key itself is the title.
  titleText->SetText(loc ? loc->GetWord(key) : std::string(key));
}

void ResultPanel::OnShow() {
  // A star sequence left from an earlier showing would otherwise go on adding stars to this one.
  StopAllSequences();
  LevelManager* lm = LevelManager::Instance();
  if (!lm) {
    engine::LogWarning(gameObject().Path() +
                       ": result screen shown without a LevelManager; nothing to show");
    return;
  }

  // Pause comes first and returns before the animation and the record are touched, so pausing
  // never counts as a result.
  if (lm->Paused()) {
    SetTitle("Pause");
    Show(continueButton, true);
    Show(nextLevelButton, false);
    Show(skipLevelButton, false);
    return;
  }

  if (auto* anim = gameObject().GetComponent<engine::ClipAnimation>()) anim->Play();

  if (lm->GameOver()) {
    Show(nextLevelButton, false);
    Show(continueButton, false);
    Show(skipLevelButton, true);
    SetTitle("Fail");
    return;
  }

  Show(skipLevelButton, false);
  Show(continueButton, false);
  Show(nextLevelButton, true);

  PlayerData& pd = Record();
  const int32_t n = LevelCount();
  const int32_t cur = pd.curLevel;
  const int32_t next = cur + 1;
  // The last level has no next one, and a level already open needs no second save.
  if (cur < n - 1 && next >= 0 && next < static_cast<int32_t>(pd.levelsOpen.size()) &&
      !pd.levelsOpen[next]) {
    pd.levelsOpen[next] = true;
    pd.SaveData();
  }

  const Level* level = GameManager::Instance()->GetLevel(cur);
  // A level missing from the catalogue is rated against a regular ammo of 0.
  const int32_t rating = game::RateStars(lm->CurAmmo(), level ? level->regularAmmo : 0);
  SetTitle(rating == 3 ? "Perfect" : rating == 2 ? "Great" : "Good");

  // Only an improvement counts, and only the difference goes to the total: a best of 1 beaten by a
  // 3 adds 2 stars, while a later 2 changes nothing.
  if (cur >= 0 && cur < static_cast<int32_t>(pd.levelsStars.size()) &&
      pd.levelsStars[cur] < rating) {
    pd.stars += rating - pd.levelsStars[cur];
    pd.levelsStars[cur] = rating;
    pd.SaveData();
  }

  StartSequence("ShowStars", ShowStars(rating));
}

engine::Sequence ResultPanel::ShowStars(int count) {
  // A second show of the screen replaces the stars of the first instead of adding to them.
  for (auto& s : shownStars_)
    if (s) engine::Destroy(s.get());
  shownStars_.clear();

  // Real seconds keep the stars coming whatever the time scale is. Three stars appear at about
  // 0.4, 0.7 and 1.0 seconds.
  co_await engine::WaitRealSeconds{0.4f};
  for (int i = 0; i < count; ++i) {
    if (starsPanel && starTemplate) {
      if (engine::Object* star = engine::Instantiate(starTemplate, &starsPanel->transform()))
        shownStars_.emplace_back(star);
    }
    // The sound and the wait run even when no star could be created, so the rhythm stays the same.
    SoundManager::Instance()->PlayStar();
    co_await engine::WaitRealSeconds{0.3f};
  }
}

// Clears only the pause flag and closes the panel. The clock is left alone: PauseControl::OnUpdate
// sees the flag gone and restores the earlier speed.
void ResultPanel::OnContinueClick() {
  StopAllSequences();
  Click();
  LevelManager* lm = LevelManager::Instance();
  if (lm && lm->Paused()) {
    lm->SetPaused(false);
    if (parentUIPanel) parentUIPanel->Close();
  }
}

void ResultPanel::OnMenuClick() {
  StopAllSequences();
  // Saved before the advert is requested, so the save does not depend on the callback being run.
  Record().SaveData();
  Click();
  AdsManager::Instance()->ShowInterstitialAd(kPlacement, GoToMenu);
}

void ResultPanel::OnRestartClick() {
  StopAllSequences();
  Record().SaveData();
  Click();
  AdsManager::Instance()->ShowInterstitialAd(kPlacement, ReloadLevel);
}

void ResultPanel::OnNextLevelClick() {
  StopAllSequences();
  Click();
  AdsManager::Instance()->ShowInterstitialAd(kPlacement, AdvanceLevel);
}

void ResultPanel::OnSkipLevelClick() {
  StopAllSequences();
  Click();
  AdsManager* ads = AdsManager::Instance();
  // A press that does nothing looks like a broken button: say why.
  if (!ads->RewardedReady() && skipLevelButton) {
    Notice(noAdvertKey, skipLevelButton->gameObject());
    return;
  }
  ads->ShowRewardedVideoAd(kPlacement, SkipAndAdvance);
}

void ResultPanel::OnUpdate() {
  // Only on the screen of a lost level: that is where the skip button is offered.
  LevelManager* lm = LevelManager::Instance();
  if (!lm || !lm->GameOver() || lm->Paused()) return;
  // ShowSkipWaiting uses skipLevelButton without a check of its own, so this test must come before
  // the call.
  if (!skipLevelButton || !skipLevelButton->gameObject().activeInHierarchy()) return;
  ShowSkipWaiting(!AdsManager::Instance()->RewardedReady());
}

// Called every frame, but touches the label and the image only on a change. skipWaiting_ and dots_
// hold what was last shown.
void ResultPanel::ShowSkipWaiting(bool waiting) {
  LocalizationManager* words = LocalizationManager::Instance();
  auto word = [words](const std::string& key) { return words ? words->GetWord(key) : key; };
  if (waiting) {
    // Dots that come and go, in real time: something is on its way.
    const int dots = static_cast<int>(engine::Time::realtimeSinceStartup() * 3) % 4;
    // The dot count steps three times a second through 0 to 3: at 2.5 seconds, 7 % 4 gives 3 dots.
    if (!skipWaiting_ || dots != dots_) {
      if (skipLabel) skipLabel->SetText(word(waitingKey) + std::string(static_cast<size_t>(dots), '.'));
      dots_ = dots;
    }
  } else if (skipWaiting_ && skipLabel) {
    skipLabel->SetText(word(skipKey));
  }
  if (waiting != skipWaiting_)
    if (auto* image = skipLevelButton->gameObject().GetComponent<engine::UiImage>())
      image->color.a = waiting ? 0.55f : 1.0f;
  // Stored last, since the tests above compare against the previous state.
  skipWaiting_ = waiting;
}

void ResultPanel::Notice(const std::string& key, const engine::Object& over) {
  if (!noticeTemplate) return;
  engine::Camera* cam = engine::Camera::main();
  auto* rect = over.GetComponent<engine::UiRect>();
  // All that the position needs is checked before the pop-up is created, so none is left standing
  // without a place.
  if (!cam || !rect) return;
  engine::Vec3 c[4];
  // The corners are used as 0 bottom left, 1 top left and 2 top right. The point lies centred
  // above the button by 35% of its height: a bottom of 100 and a top of 140 give 154.
  rect->GetWorldCorners(c);
  // Screen points to the play plane: the pop-up follows a world point.
  const engine::Vec2 above{(c[0].x + c[2].x) * 0.5f, c[1].y + (c[1].y - c[0].y) * 0.35f};
  // The camera depth of the world origin is used for the conversion, so the point lands at the
  // depth of the play plane; z is then set to exactly 0.
  const float depth = cam->WorldToCameraPoint({0, 0, 0}).z;
  const engine::Vec3 p = cam->ScreenToWorldPoint({above.x, above.y, depth});
  engine::Object* o = engine::Instantiate(noticeTemplate);
  if (!o) return;
  if (auto* popup = o->GetComponent<Popup>()) {
    LocalizationManager* words = LocalizationManager::Instance();
    popup->collisionPoint = {p.x, p.y, 0};
    popup->popupString = words ? words->GetWord(key) : key;
  }
}

void ResultPanel::NoAdsClick() {
  OnShow();
}

// This and the three methods after it act at once, without the click sound, the advert or the
// stopping of sequences that the button handlers add.
void ResultPanel::ToMenu() {
  GoToMenu();
}
void ResultPanel::Restart() {
  ReloadLevel();
}
void ResultPanel::NextLevel() {
  AdvanceLevel();
}
void ResultPanel::SkipLevel() {
  SkipAndAdvance();
}

}  // namespace game
