/*
 * Flips the mesh held by the object's MeshDrawer in place; normals and winding change together, so
 * lighting and the visible side stay in agreement.
 */
#include "game/scenery/reverse_normals.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/render/mesh_drawer.hpp"

namespace game {

RICO_REGISTER(ReverseNormals)

void ReverseNormals::OnStart() { Reverse(); }

void ReverseNormals::Reverse() {
  auto* holder = gameObject().GetComponent<engine::MeshDrawer>();
  if (!holder) {
    if (!warned_) engine::LogWarning(gameObject().Path() + ": ReverseNormals needs a MeshDrawer; nothing turned");
    warned_ = true;
    return;
  }
  ReverseMesh(holder->mesh);
}

void ReverseNormals::ReverseMesh(engine::Mesh& mesh) {
  for (engine::Vec3& n : mesh.normals) n = n * -1.0f;
  for (int m = 0; m < mesh.subMeshCount(); ++m) {
    std::vector<int> tris = mesh.GetTriangles(m);
    // Exchanging two corners reverses the turn: (0, 1, 3) becomes (1, 0, 3). The bound i + 2 keeps
    // the swap inside whole triangles.
    for (size_t i = 0; i + 2 < tris.size(); i += 3) std::swap(tris[i], tris[i + 1]);
    mesh.SetTriangles(std::move(tris), m);
  }
}

}  // namespace game
