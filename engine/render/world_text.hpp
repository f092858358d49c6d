#pragma once
// Text placed in the world: `characterSize` is the height of one line in world units;
// `alignment` says which point of the text block sits at the object's origin and how
// lines line up. Drawn in DejaVu Sans unless another font asset is named.

#include <string>
#include "engine/anim/color_target.hpp"

#include "engine/render/drawer.hpp"
#include "engine/render/text_align.hpp"

namespace engine {

inline constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFont = "fonts/DejaVuSans-Bold.ttf";

class WorldText : public Drawer, public ColorTarget {
  RICO_COMPONENT(WorldText, Drawer)
 public:
  Color GetColor() const override { return color; }
  void SetColor(const Color& c) override { color = c; }
  std::string text;
  std::string font;  // empty: DejaVu Sans (bold when `bold`)
  bool bold = false;
  float characterSize = 0.5f;
  Color color = Color::White();
  TextAlign alignment = TextAlign::MiddleCenter;

  static void Describe(TypeBuilder<WorldText>& t);
  void Emit(DrawContext& ctx) override;
};

// The font file for a text component: its own, or DejaVu Sans (bold or not).
inline const std::string& FontOrDefault(const std::string& font, bool bold) {
  static const std::string regular = kDefaultFont, boldFont = kDefaultBoldFont;
  return font.empty() ? (bold ? boldFont : regular) : font;
}

// A rasterising size close to `pixels`, in steps of about a sixth, so that zooming and
// animated scale do not render a new texture every frame.
int QuantizePixelSize(float pixels);

}  // namespace engine
