#include "game/screens/pause_control.hpp"

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "game/level/level_manager.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/widgets/ui_panel.hpp"

namespace game {

RICO_REGISTER(PauseControl)

void PauseControl::OnPauseClick() {
  LevelManager* lm = LevelManager::Instance();
  if (!lm) {
    engine::LogWarning(gameObject().Path() + ": pause pressed without a LevelManager in the scene");
    return;
  }
  if (!lm->Active() || lm->Paused() || lm->Completed() || lm->GameOver()) return;
  UIPanel* panel = lm->resultPanel.get();
  if (!panel) {
    engine::LogWarning(gameObject().Path() + ": the LevelManager has no resultPanel to pause with");
    return;
  }
  SoundManager::Instance()->PlayClick();
  resumeTimeScale_ = engine::Time::timeScale();
  pausedHere_ = true;
  lm->SetPaused(true);
  // With the clock stopped a slide would never move: the pause screen is there at once.
  const float slide = panel->effectTime;
  panel->effectTime = 0;
  panel->Show();
  panel->effectTime = slide;
  engine::Time::SetTimeScale(0);
}

void PauseControl::OnUpdate() {
  if (!pausedHere_) return;
  LevelManager* lm = LevelManager::Instance();
  if (lm && lm->Paused()) return;
  pausedHere_ = false;
  // Menu and restart set the clock themselves as they leave; continue leaves it to us.
  if (engine::Time::timeScale() == 0) engine::Time::SetTimeScale(resumeTimeScale_);
}

}  // namespace game
