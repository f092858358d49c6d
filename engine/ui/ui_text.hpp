#pragma once
// Text in the rectangle: DejaVu Sans (Latin and Cyrillic) unless another font asset is
// named, `fontSize` in reference units, aligned in the rectangle, wrapped at its width
// when `wrap` is on. Lines that do not fit run over the rectangle rather than vanish,
// unless `bestFit` is on: the text is then drawn smaller, down to `minFontSize`, until
// it fits (a word in a longer language in the same button).
// Text is no raycast target unless set: a label or pop-up does not swallow presses.

#include "engine/render/text_align.hpp"
#include "engine/render/render_device.hpp"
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
  bool bestFit = false;
  float minFontSize = 12;

  // What the text looks like drawn in a rectangle of `box` own units at `pixelScale`
  // screen pixels per unit: the font size used (own units) and the drawn block's size.
  struct Fitted {
    float fontSize = 0;
    int pixelSize = 0;  // raster size of the font
    Vec2 size{};        // own units
    bool fits = false;  // within the box
  };
  Fitted Fit(RenderDevice& device, Vec2 box, float pixelScale) const;

  static void Describe(TypeBuilder<UiText>& t) {
    t.Field("text", &UiText::text)
        .Field("font", &UiText::font)
        .Field("bold", &UiText::bold)
        .Field("fontSize", &UiText::fontSize)
        .Field("alignment", &UiText::alignment)
        .Field("wrap", &UiText::wrap)
        .Field("bestFit", &UiText::bestFit)
        .Field("minFontSize", &UiText::minFontSize)
        .Op("SetText", &UiText::SetText);
  }

  void SetText(std::string t) { text = std::move(t); }
  void DrawUi(DrawContext& ctx, const UiRect::Area& area, const Mat4& world) override;

 private:
  // The last fit, kept while text, size and box stay the same.
  struct FitMemo {
    unsigned long long device = 0;
    std::string text, font;
    float fontSize = 0, minFontSize = 0, scale = 0;
    Vec2 box{};
    bool wrap = false, bestFit = false;
    Fitted result;
  };
  mutable FitMemo memo_;
};

}  // namespace engine
