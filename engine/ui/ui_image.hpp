#pragma once
// A picture (an SVG or PNG asset) stretched over the rectangle, or the rectangle
// filled with `color` when there is no sprite. The colour tints the picture.

#include "engine/ui/ui_graphic.hpp"

namespace engine {

class UiImage : public UiGraphic {
  RICO_COMPONENT(UiImage, UiGraphic)
 public:
  std::string sprite;
  bool preserveAspect = false;  // fit inside the rectangle instead of stretching
  // A frame this many of the picture's own pixels wide keeps its shape however the
  // rectangle is stretched: its corners are drawn as they are, its edges stretched along
  // their length only, and the middle fills the rest (0: the whole picture stretched).
  // A rectangle smaller than two frames takes a thinner one all round.
  float border = 0;

  static void Describe(TypeBuilder<UiImage>& t) {
    t.Field("sprite", &UiImage::sprite)
        .Field("preserveAspect", &UiImage::preserveAspect)
        .Field("border", &UiImage::border);
  }

  void DrawUi(DrawContext& ctx, const UiRect::Area& area, const Mat4& world) override;
};

}  // namespace engine
