#pragma once
// Draws a triangle mesh in its object's space with a texture (an image asset; none:
// untextured), tinted by `color` and the per-vertex colours.

#include <cstdint>
#include <string>

#include "engine/render/draw_context.hpp"
#include "engine/render/drawer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

class MeshDrawer : public Drawer {
  RICO_COMPONENT(MeshDrawer, Drawer)
 public:
  Mesh mesh;
  std::string texture;
  Color color = Color::White();
  Material material;

  static void Describe(TypeBuilder<MeshDrawer>& t);

  void SetMesh(Mesh m) { mesh = std::move(m); }
  Material& GetMaterial() { return material; }

  void Emit(DrawContext& ctx) override;

 private:
  std::vector<DrawVertex> scratch_;
  uint64_t reportedSize_ = 0;  // vertex count, triangle count in the high half
};

}  // namespace engine
