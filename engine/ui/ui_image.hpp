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

  static void Describe(TypeBuilder<UiImage>& t) {
    t.Field("sprite", &UiImage::sprite).Field("preserveAspect", &UiImage::preserveAspect);
  }

  void DrawUi(DrawContext& ctx, const UiRect::Area& area, const Mat4& world) override;
};

}  // namespace engine
