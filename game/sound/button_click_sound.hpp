#pragma once
// Put beside a UiButton: every click of that button plays the click sound, whatever
// the button's own actions do. For buttons whose operation has no sound of its own
// (play, a level's tile, back, the consent answers, quit).

#include "engine/core/reflect.hpp"

namespace game {

class ButtonClickSound : public engine::Behaviour {
  RICO_COMPONENT(ButtonClickSound, engine::Behaviour)
 public:
  void OnCreate() override;

  static void Describe(engine::TypeBuilder<ButtonClickSound>&) {}

 private:
  bool hooked_ = false;
};

}  // namespace game
