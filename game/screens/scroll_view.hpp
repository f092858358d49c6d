#pragma once
// A window that scrolls a tall content rectangle up and down: drag it, or turn the
// mouse wheel. The content hangs from the window's top; when it is no taller than the
// window it sits in the middle and does not scroll. A drag past a few pixels is a drag,
// not a press: the button it began on is let go without a click.

#include "engine/core/math.hpp"
#include "engine/core/reflect.hpp"
#include "engine/ui/ui_rect.hpp"

namespace game {

class ScrollView : public engine::Behaviour {
  RICO_COMPONENT(ScrollView, engine::Behaviour)
 public:
  engine::Ref<engine::UiRect> content;
  float wheelStep = 90;      // canvas units per wheel notch
  float dragThreshold = 12;  // screen pixels before a press becomes a drag

  // How far the content is scrolled, in canvas units from the top (0 .. MaxOffset()).
  float offset() const { return offset_; }
  void SetOffset(float y);
  float MaxOffset() const;
  // Scrolls as little as needed to show an element of the content whole, with a margin
  // of `margin` canvas units; done at the end of this frame, once placed.
  void Reveal(engine::Object& item, float margin = 24);

  void OnLateUpdate() override;

  static void Describe(engine::TypeBuilder<ScrollView>& t) {
    t.Field("content", &ScrollView::content)
        .Field("wheelStep", &ScrollView::wheelStep)
        .Field("dragThreshold", &ScrollView::dragThreshold);
  }

 private:
  bool Over(engine::Vec2 screen) const;
  float PixelsPerUnit() const;
  void Apply();
  float offset_ = 0;
  bool dragging_ = false;
  bool dragged_ = false;
  engine::Vec2 dragFrom_{};
  float offsetFrom_ = 0;
  engine::Ref<engine::Object> reveal_;
  float revealMargin_ = 0;
};

}  // namespace game
