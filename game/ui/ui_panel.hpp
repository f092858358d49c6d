#pragma once
// The panel that holds a screen (the level's result screen). For now it only switches
// its object on and off; the slide between its designed place and the centre comes with
// the menus and screens.

#include "engine/core/reflect.hpp"

namespace game {

class UIPanel : public engine::Behaviour {
  RICO_COMPONENT(UIPanel, engine::Behaviour)
 public:
  bool effect = true;  // slide in and out (not yet: shown and hidden at once)
  float effectTime = 0.3f;

  // Switches the panel on, above its siblings, and tells everything in it "OnShow".
  void Show();
  void Close();

  static void Describe(engine::TypeBuilder<UIPanel>& t) {
    t.Field("effect", &UIPanel::effect)
        .Field("effectTime", &UIPanel::effectTime)
        .Op("Show", &UIPanel::Show)
        .Op("Close", &UIPanel::Close);
  }
};

}  // namespace game
