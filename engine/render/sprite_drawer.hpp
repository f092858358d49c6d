#pragma once
// A picture on a quad. The sprite is an image asset (SVG or PNG, a path under assets/);
// with none the quad is filled with the tint colour. The quad is `size` world units
// (or the picture's own pixels / pixelsPerUnit when size is zero) around `pivot`
// (0..1 across the quad). A mirrored transform mirrors the picture.

#include <string>
#include "engine/anim/color_target.hpp"

#include "engine/render/drawer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_device.hpp"

namespace engine {

class SpriteDrawer : public Drawer, public ColorTarget {
  RICO_COMPONENT(SpriteDrawer, Drawer)
 public:
  Color GetColor() const override { return color; }
  void SetColor(const Color& c) override { color = c; }
  std::string sprite;
  Color color = Color::White();
  Vec2 size{0, 0};
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
  bool flipX = false;
  bool flipY = false;
  Material material;

  static void Describe(TypeBuilder<SpriteDrawer>& t);

  // This drawer's own material (changing it affects no other sprite).
  Material& GetMaterial() { return material; }
  // The quad's size in world units before the transform's scale.
  Vec2 DrawnSize() const;

  void Emit(DrawContext& ctx) override;

 private:
  TextureMemo memo_;
};

}  // namespace engine
