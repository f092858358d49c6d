#pragma once
// A screen panel (a rectangle of the UI canvas) that is shown and closed either by
// sliding between its designed place and the centre of its parent, or by switching its
// object on and off. Showing it tells everything inside "OnShow" so that it refreshes.
// The level's result panel is one.

#include "engine/core/reflect.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_text.hpp"

namespace game {

class UIPanel : public engine::Behaviour {
  RICO_COMPONENT(UIPanel, engine::Behaviour)
 public:
  bool effect = true;  // slide; false: switch the object on and off
  float effectTime = 0.3f;  // one slide, game seconds
  engine::Vec2 initialPos;  // the designed (hidden) place, taken at creation
  engine::Ref<engine::UiRect> PanelRect;

  void OnCreate() override;
  // While closed, keeps the panel at its hidden place (see HiddenPos) as the screen changes.
  void OnLateUpdate() override;

  // Slides to the centre (or switches on, above its siblings) and sends "OnShow" at once.
  void Show();
  void Close();
  // Slides the rectangle linearly to targetPos in effectTime seconds of game time.
  engine::Sequence MovePanel(engine::Vec2 targetPos);
  // initialPos, moved further out along its own direction when a taller or wider screen
  // than the designed one would leave part of the panel showing there.
  engine::Vec2 HiddenPos() const;

  static void Describe(engine::TypeBuilder<UIPanel>& t) {
    t.Field("effect", &UIPanel::effect)
        .Field("effectTime", &UIPanel::effectTime)
        .Field("initialPos", &UIPanel::initialPos)
        .Op("Show", &UIPanel::Show)
        .Op("Close", &UIPanel::Close)
        .Op("MovePanel", &UIPanel::MovePanel);
  }

 private:
  bool showing_ = false;  // inside Show: a panel first woken by it must not hide itself
  bool open_ = false;     // shown, or sliding to the centre
};

}  // namespace game
