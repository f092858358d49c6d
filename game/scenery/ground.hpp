#pragma once
// A piece of terrain authored as one polyline, the point list of its edge shape. From
// that list the ground builds its drawn outline (a line in its own coordinates), its
// solid outline (the polygon shape) and its filled look (a mesh, textured to repeat
// every textureScaleCoef units). The edge shape is only the authoring handle: once
// play starts it is switched off, as long as a polygon shape is there to take over.

#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/physics/edge_shape.hpp"
#include "engine/physics/polygon_shape.hpp"
#include "engine/render/line_drawer.hpp"
#include "engine/render/mesh.hpp"

namespace game {

class Ground : public engine::Behaviour {
  RICO_COMPONENT(Ground, engine::Behaviour)
 public:
  static constexpr float kDefaultTextureScaleCoef = 7;

  float textureScaleCoef = kDefaultTextureScaleCoef;  // world units per texture repeat
  float textureScale = 1;                             // bounds height / textureScaleCoef
  std::vector<engine::Vec2> newPoints;                // the last chamfered list

  void OnCreate() override;
  void OnStart() override;

  // Rebuilds line, polygon outline and mesh from the edge shape's points.
  void RedrawGround();
  // Chamfers every inner corner of the polyline: each becomes two points pulled back
  // along its edges by three edge radii (at most half of each edge).
  void AddCornerPoints();

  // The mesh's texture coordinate of an object-local point, for a coefficient.
  static engine::Vec2 TextureCoord(engine::Vec2 p, float coef) { return {-p.x / coef, p.y / coef}; }
  // The chamfered list for points and an edge radius (the points unchanged below two).
  static std::vector<engine::Vec2> CornerPoints(const std::vector<engine::Vec2>& p, float radius);

  engine::EdgeShape* edgeCollider() const { return edgeCollider_.get(); }
  engine::PolygonShape* polyCollider() const { return polyCollider_.get(); }
  engine::LineDrawer* line() const { return line_.get(); }

  static void Describe(engine::TypeBuilder<Ground>& t) {
    t.Field("textureScaleCoef", &Ground::textureScaleCoef)
        .Field("textureScale", &Ground::textureScale)
        .Field("newPoints", &Ground::newPoints)
        .Op("RedrawGround", &Ground::RedrawGround)
        .Op("AddCornerPoints", &Ground::AddCornerPoints);
  }

 private:
  float Coef();

  engine::Ref<engine::EdgeShape> edgeCollider_;
  engine::Ref<engine::PolygonShape> polyCollider_;
  engine::Ref<engine::LineDrawer> line_;
  bool warnedCoef_ = false;
};

}  // namespace game
