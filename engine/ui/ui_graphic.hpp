#pragma once
// Something a canvas draws over its object's rectangle. A raycast target is what the
// pointer hits: it blocks presses meant for the game and receives button presses.

#include <string>
#include "engine/anim/color_target.hpp"

#include "engine/core/reflect.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

class DrawContext;

class UiGraphic : public Behaviour, public ColorTarget {
  RICO_COMPONENT(UiGraphic, Behaviour)
 public:
  Color GetColor() const override { return color; }
  void SetColor(const Color& c) override { color = c; }
  Color color = Color::White();
  bool raycastTarget = true;

  static void Describe(TypeBuilder<UiGraphic>& t) {
    t.Field("color", &UiGraphic::color).Field("raycastTarget", &UiGraphic::raycastTarget);
  }

  // Draws over `area` (the object's own space) with the object's world matrix.
  virtual void DrawUi(DrawContext& ctx, const UiRect::Area& area, const Mat4& world) = 0;

  // The look a button gives its graphic: a colour multiplied in, and a sprite shown
  // instead of the graphic's own (images only). Not scene data.
  Color stateTint = Color::White();
  std::string stateSprite;
};

}  // namespace engine
