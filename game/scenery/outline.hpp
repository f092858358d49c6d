#pragma once
// Outline: a line drawn round a box-shaped body, over the rounded skin that the box's
// edge radius adds: four corners half a radius outside the box, drawn a radius wide, so
// the line covers the band from the box's edge to the skin's outer edge (square corners).
// Drawn once before the first frame; the box is expected centred on its object, and later
// changes of the box are not followed unless the scene calls Redraw.

#include "engine/core/reflect.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/render/line_drawer.hpp"

namespace game {

class Outline : public engine::Behaviour {
  RICO_COMPONENT(Outline, engine::Behaviour)
 public:
  engine::Ref<engine::LineDrawer> line;     // the object's own line unless set
  engine::Ref<engine::BoxShape> collider;   // the object's own box unless set

  // Lays the line on the box as it is now.
  void Redraw();

  void OnStart() override;

  static void Describe(engine::TypeBuilder<Outline>& t) {
    t.Field("line", &Outline::line).Field("collider", &Outline::collider).Op("Redraw", &Outline::Redraw);
  }

 private:
  bool warned_ = false;
};

}  // namespace game
