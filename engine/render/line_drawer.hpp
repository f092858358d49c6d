#pragma once
// A ribbon through points: widths and colours blend from start to end along its
// length, corners are mitred, `loop` joins the last point back to the first. Points are
// world points, or the object's own when useWorldSpace is false. The texture runs along
// the line once (stretch) or repeats every world unit times the material's texture scale
// (tile).

#include <string>
#include <vector>

#include "engine/render/draw_context.hpp"
#include "engine/render/drawer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/named_enum.hpp"

namespace engine {

enum class LineTextureMode { Stretch, Tile };

}  // namespace engine

RICO_ENUM_NAMES(engine::LineTextureMode, "Stretch", "Tile")

namespace engine {

class LineDrawer : public Drawer {
  RICO_COMPONENT(LineDrawer, Drawer)
 public:
  std::vector<Vec3> positions;
  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::White();
  Color endColor = Color::White();
  LineTextureMode textureMode = LineTextureMode::Stretch;
  std::string texture;
  Material material;

  static void Describe(TypeBuilder<LineDrawer>& t);

  int positionCount() const { return static_cast<int>(positions.size()); }
  // New points start at the origin.
  void SetPositionCount(int n);
  // Out-of-range indices are reported and ignored.
  void SetPosition(int index, Vec3 p);
  Vec3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vec3>& p) { positions = p; }
  void SetWidth(float start, float end) {
    startWidth = start;
    endWidth = end;
  }
  void SetColors(Color start, Color end) {
    startColor = start;
    endColor = end;
  }
  Material& GetMaterial() { return material; }

  void Emit(DrawContext& ctx) override;

 private:
  std::vector<Vec3> world_;   // scratch
  std::vector<float> along_;  // scratch
  std::vector<DrawVertex> verts_;
  std::vector<int> idx_;
};

}  // namespace engine
