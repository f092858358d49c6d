#pragma once
// The level scene's pause button. A press during play stops the game clock and shows the
// level's result panel, which presents its pause variant (continue, menu, restart). The
// result screen's continue clears the pause flag; the clock then runs again at the speed
// it had (slow motion stays slow motion).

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
  bool pausedHere_ = false;
  float resumeTimeScale_ = 1;
};

}  // namespace game
