#pragma once
// A sign of life while something is on its way: the word for `key` followed by dots
// that come and go (none, one, two, three), in real time, so it moves on while the game
// clock stands still.

#include <string>

#include "engine/core/reflect.hpp"
#include "engine/ui/ui_text.hpp"

namespace game {

class WaitingDots : public engine::Behaviour {
  RICO_COMPONENT(WaitingDots, engine::Behaviour)
 public:
  std::string key;            // a word of the language file; none: dots only
  float dotsPerSecond = 3;
  engine::Ref<engine::UiText> text;  // the first text on or below this object unless set

  void OnEnable() override;
  void OnUpdate() override;
  int dots() const { return dots_; }

  static void Describe(engine::TypeBuilder<WaitingDots>& t) {
    t.Field("key", &WaitingDots::key).Field("dotsPerSecond", &WaitingDots::dotsPerSecond).Field("text", &WaitingDots::text);
  }

 private:
  void Show(int dots);
  double since_ = 0;
  int dots_ = -1;
};

}  // namespace game
