#pragma once
// Text in the rectangle: DejaVu Sans (Latin and Cyrillic) unless another font asset is
// named, `fontSize` in reference units, aligned in the rectangle, wrapped at its width
// when `wrap` is on. Lines that do not fit run over the rectangle rather than vanish.
// Text is no raycast target unless set: a label or pop-up does not swallow presses.

#include "engine/render/text_align.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace engine {

class UiText : public UiGraphic {
  RICO_COMPONENT(UiText, UiGraphic)
 public:
  UiText() { raycastTarget = false; }

  std::string text;
  std::string font;  // empty: DejaVu Sans (bold when `bold`)
  bool bold = false;
  float fontSize = 24;
  TextAlign alignment = TextAlign::UpperLeft;
  bool wrap = true;

  static void Describe(TypeBuilder<UiText>& t) {
    t.Field("text", &UiText::text)
        .Field("font", &UiText::font)
        .Field("bold", &UiText::bold)
        .Field("fontSize", &UiText::fontSize)
        .Field("alignment", &UiText::alignment)
        .Field("wrap", &UiText::wrap)
        .Op("SetText", &UiText::SetText);
  }

  void SetText(std::string t) { text = std::move(t); }
  void DrawUi(DrawContext& ctx, const UiRect::Area& area, const Mat4& world) override;
};

}  // namespace engine
