#include "game/scenery/ground.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/render/mesh_drawer.hpp"
#include "game/scenery/triangulator.hpp"

namespace game {

RICO_REGISTER(Ground)

void Ground::OnCreate() {
  edgeCollider_ = gameObject().GetComponent<engine::EdgeShape>();
  polyCollider_ = gameObject().GetComponent<engine::PolygonShape>();
  line_ = gameObject().GetComponent<engine::LineDrawer>();
}

void Ground::OnStart() {
  // Shapes listed after the ground in a scene file may have come after its creation.
  if (!edgeCollider_) edgeCollider_ = gameObject().GetComponent<engine::EdgeShape>();
  if (!polyCollider_) polyCollider_ = gameObject().GetComponent<engine::PolygonShape>();
  if (!line_) line_ = gameObject().GetComponent<engine::LineDrawer>();
  RedrawGround();
  // The edge chain goes only when the outline takes over: terrain always collides.
  if (edgeCollider_ && polyCollider_) edgeCollider_->SetEnabled(false);
}

float Ground::Coef() {
  if (textureScaleCoef > 0 && std::isfinite(textureScaleCoef)) return textureScaleCoef;
  if (!warnedCoef_)
    engine::LogWarning("Ground '" + gameObject().Path() + "': textureScaleCoef " + std::to_string(textureScaleCoef) +
                       " is not above 0; using " + std::to_string(kDefaultTextureScaleCoef));
  warnedCoef_ = true;
  return kDefaultTextureScaleCoef;
}

void Ground::RedrawGround() {
  engine::EdgeShape* edge = edgeCollider_.get();
  if (!edge) {
    engine::LogWarning("Ground '" + gameObject().Path() + "': no edge shape holds its points; nothing built");
    return;
  }
  const std::vector<engine::Vec2> pts = edge->points();

  if (engine::LineDrawer* l = line_.get()) {
    l->useWorldSpace = false;  // the points are the object's own
    l->SetPositionCount(static_cast<int>(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) l->SetPosition(static_cast<int>(i), {pts[i], 0});
  }
  if (engine::PolygonShape* poly = polyCollider_.get()) poly->SetPath(0, pts);

  const std::vector<int32_t> tris = Triangulator(pts).Triangulate();
  engine::Mesh mesh;
  mesh.vertices.reserve(pts.size());
  for (engine::Vec2 p : pts) mesh.vertices.push_back({p, 0});
  mesh.triangles.assign(tris.begin(), tris.end());
  mesh.RecalculateNormals();
  mesh.RecalculateBounds();
  mesh.RecalculateTangents();

  const float coef = Coef();
  textureScale = mesh.bounds().size.y / coef;
  // The direct form: the same as -(x / h) * textureScale, (y / h) * textureScale, and
  // defined for a flat piece too.
  mesh.uv.reserve(pts.size());
  for (engine::Vec2 p : pts) mesh.uv.push_back(TextureCoord(p, coef));

  if (auto* holder = gameObject().GetComponent<engine::MeshDrawer>()) holder->SetMesh(std::move(mesh));
}

std::vector<engine::Vec2> Ground::CornerPoints(const std::vector<engine::Vec2>& p, float radius) {
  const size_t n = p.size();
  if (n < 2) return p;
  const float pull = 3 * std::fabs(radius);
  // Back from `at` towards `from` by the pull, at most half the edge; a zero-length edge
  // gives no direction and no pull.
  auto back = [pull](engine::Vec2 at, engine::Vec2 from) {
    const engine::Vec2 d = at - from;
    const float len = d.Magnitude();
    if (!(len > 0) || !std::isfinite(len)) return at;
    return at - d / len * std::min(pull, len * 0.5f);
  };
  std::vector<engine::Vec2> out(2 * n - 2);
  out[0] = p[0];
  out[2 * n - 3] = p[n - 1];
  for (size_t a = 1; a + 1 < n; ++a) {
    out[2 * a - 1] = back(p[a], p[a - 1]);
    out[2 * a] = back(p[a], p[a + 1]);
  }
  return out;
}

void Ground::AddCornerPoints() {
  engine::EdgeShape* edge = edgeCollider_.get();
  if (!edge) return;
  newPoints = CornerPoints(edge->points(), edge->edgeRadius());
  edge->SetPoints(newPoints);
}

}  // namespace game
