#pragma once
// ReverseNormals: turns its object's mesh inside out once, before the first frame, so it
// is seen from its other side: every normal negated and every triangle's winding
// reversed (its first two indices exchanged). A triangle list that is not a whole number
// of triangles has its whole triangles turned and the indices left over kept as they are.

#include "engine/core/reflect.hpp"
#include "engine/render/mesh.hpp"

namespace game {

class ReverseNormals : public engine::Behaviour {
  RICO_COMPONENT(ReverseNormals, engine::Behaviour)
 public:
  // Turns the object's mesh inside out (again at every call).
  void Reverse();
  // What Reverse does to a mesh.
  static void ReverseMesh(engine::Mesh& mesh);

  void OnStart() override;

  static void Describe(engine::TypeBuilder<ReverseNormals>& t) { t.Op("Reverse", &ReverseNormals::Reverse); }

 private:
  bool warned_ = false;
};

}  // namespace game
