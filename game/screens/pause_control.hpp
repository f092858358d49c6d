#pragma once
// The level scene's pause button. A press during play stops the game clock and shows the
// level's result panel, which presents its pause variant (continue, menu, restart). The
// result screen's continue clears the pause flag; the clock then runs again at the speed
// it had (slow motion stays slow motion).
//
// On a desktop, Escape does the same and, while paused, continues; a window that loses
// the focus (another window in front) pauses the level too. The button itself goes
// while the result screen is up, paused, won or lost: it would do nothing there.

#include "engine/core/reflect.hpp"

namespace game {

class PauseControl : public engine::Behaviour {
  RICO_COMPONENT(PauseControl, engine::Behaviour)
 public:
  // Bound to the button's press. Only while the level is being played: a won or lost
  // level is showing (or about to show) its result instead.
  void OnPauseClick();
  void OnUpdate() override;

  static void Describe(engine::TypeBuilder<PauseControl>& t) {
    t.Op("OnPauseClick", &PauseControl::OnPauseClick);
  }

 private:
  // Pauses if the level is being played; false when it is not.
  bool Pause(bool click);
  void Continue();
  void ShowButton(bool on);

  bool pausedHere_ = false;
  float resumeTimeScale_ = 1;
  bool buttonShown_ = true;
};

}  // namespace game
