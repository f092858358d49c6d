#pragma once
// Clickspawn: at every press of the pointer, drops a short-lived brick under it, 10 units
// in front of the main camera: a copy of Brick with Brick's own turn, scaled to
// (s, 0.6, 1) x 0.4 with s drawn from [1, 2], weighing its area x 5, removed 1.4 s later.

#include "engine/core/reflect.hpp"
#include "engine/core/template.hpp"

namespace engine {
class Object;
}

namespace game {

class Clickspawn : public engine::Behaviour {
  RICO_COMPONENT(Clickspawn, engine::Behaviour)
 public:
  engine::Template Brick;  // carries a physics body

  static constexpr float kDistance = 10;   // in front of the camera
  static constexpr float kLifetime = 1.4f;  // seconds of game time
  static constexpr float kDensity = 5;      // mass per unit of scaled area

  // Drops a brick under a screen point (what a press does); the copy, or null.
  engine::Object* SpawnAtScreen(engine::Vec2 screen);

  void OnUpdate() override;

  static void Describe(engine::TypeBuilder<Clickspawn>& t) { t.Field("Brick", &Clickspawn::Brick); }

 private:
  bool warnedCamera_ = false, warnedBody_ = false, warnedBrick_ = false;
};

}  // namespace game
