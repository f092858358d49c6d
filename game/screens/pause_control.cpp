#include "game/screens/pause_control.hpp"

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "game/level/level_manager.hpp"
#include "game/screens/result_panel.hpp"
#include "game/services/ads_manager.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/widgets/ui_panel.hpp"

namespace game {

RICO_REGISTER(PauseControl)

void PauseControl::OnPauseClick() {
  Pause(/*click=*/true);
}

bool PauseControl::Pause(bool click) {
  LevelManager* lm = LevelManager::Instance();
  if (!lm) {
    engine::LogWarning(gameObject().Path() + ": pause pressed without a LevelManager in the scene");
    return false;
  }
  if (!lm->Active() || lm->Paused() || lm->Completed() || lm->GameOver()) return false;
  UIPanel* panel = lm->resultPanel.get();
  if (!panel) {
    engine::LogWarning(gameObject().Path() + ": the LevelManager has no resultPanel to pause with");
    return false;
  }
  if (click) SoundManager::Instance()->PlayClick();
  resumeTimeScale_ = engine::Time::timeScale();
  pausedHere_ = true;
  lm->SetPaused(true);
  // With the clock stopped a slide would never move: the pause screen is there at once.
  const float slide = panel->effectTime;
  panel->effectTime = 0;
  panel->Show();
  panel->effectTime = slide;
  engine::Time::SetTimeScale(0);
  return true;
}

void PauseControl::Continue() {
  LevelManager* lm = LevelManager::Instance();
  if (!lm || !lm->Paused() || !lm->resultPanel) return;
  // As the screen's own continue button does it, click included.
  if (auto* screen = lm->resultPanel->gameObject().GetComponentInChildren<ResultPanel>()) screen->OnContinueClick();
}

void PauseControl::ShowButton(bool on) {
  if (on == buttonShown_) return;
  buttonShown_ = on;
  // This object keeps running (it listens for keys); only what a player sees and
  // presses goes.
  for (auto* g : gameObject().GetComponents<engine::UiGraphic>()) g->SetEnabled(on);
  if (auto* b = gameObject().GetComponent<engine::UiButton>()) b->SetEnabled(on);
  for (engine::Transform* child : transform().children()) child->gameObject().SetActive(on);
}

void PauseControl::OnUpdate() {
  LevelManager* lm = LevelManager::Instance();
  ShowButton(!lm || !(lm->Paused() || lm->Completed() || lm->GameOver()));

  if (pausedHere_ && !(lm && lm->Paused())) {
    pausedHere_ = false;
    // Menu and restart set the clock themselves as they leave; continue leaves it to us.
    if (engine::Time::timeScale() == 0) engine::Time::SetTimeScale(resumeTimeScale_);
  }

  if (engine::Input::GetFocusLost()) Pause(/*click=*/false);
  // An advert on screen owns the keys: the level below it stays as it is.
  if (engine::Input::GetKeyDown(engine::Key::Escape) && !AdsManager::AnyAdvertOnScreen()) {
    if (lm && lm->Paused()) {
      Continue();
    } else {
      Pause(/*click=*/false);
    }
  }
}

}  // namespace game
