#pragma once
// A body of water: a row of spring columns whose tops make the surface. It is built once
// from the box of its child "WaterLine", simulated every physics step (each column
// pulled back to the rest level and damped, differences spread to the neighbours), and
// drawn as a white surface line over a strip of quads filled down to the bottom. Each
// segment has a small trigger tagged "Water" just under the rest level whose
// WaterDetector splashes the surface when something falls in.
//
// Velocities are in units per physics step, so the surface's motion follows the step
// rate rather than seconds.

#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/template.hpp"
#include "engine/render/line_drawer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace game {

class Water : public engine::Behaviour {
  RICO_COMPONENT(Water, engine::Behaviour)
 public:
  static constexpr float springconstant = 0.02f;
  static constexpr float damping = 0.04f;
  static constexpr float spread = 0.05f;
  static constexpr float z = 0.05f;

  std::vector<float> xpositions, ypositions, velocities, accelerations;
  float baseheight = 0;
  float bottom = 0;
  engine::Vec2 boundLeftTop, boundRightBottom;
  engine::Ref<engine::LineDrawer> waterLine;
  std::vector<engine::Mesh> meshes;
  std::vector<engine::Ref<engine::Object>> meshobjects;
  std::vector<engine::Ref<engine::Object>> colliders;
  engine::Material mat;
  engine::Template watermesh;
  engine::Template splash;

  // Segments for a width: three per unit of the nearest whole width (halves to even).
  static int SegmentCount(float width);
  int segmentCount() const { return static_cast<int>(meshes.size()); }

  void OnStart() override;
  void OnStep() override;

  // Pushes the node nearest to xpos by velocity (units per step) and shows a splash.
  // Outside the surface, or on water with no segments, nothing happens.
  void Splash(float xpos, float velocity);
  void SpawnWater(float Left, float Width, float Top, float Bottom);
  // Shows or hides the surface line; hidden, its points stand still.
  void SetWaterLine(bool shown);

  static void Describe(engine::TypeBuilder<Water>& t) {
    t.Field("mat", &Water::mat)
        .Field("watermesh", &Water::watermesh)
        .Field("splash", &Water::splash)
        .Op("SetWaterLine", &Water::SetWaterLine);
  }

 private:
  void SetMeshQuad(int i);
  bool lineShown_ = true;
  std::vector<float> left_, right_;  // spreading scratch, zeroed every step
};

// The trigger of one surface segment: a falling body makes one splash, then the segment
// rests for three seconds.
class WaterDetector : public engine::Behaviour {
  RICO_COMPONENT(WaterDetector, engine::Behaviour)
 public:
  static constexpr float kSplashVelocity = -0.1f;
  static constexpr float kRest = 3;

  bool splashEnabled = true;

  void OnTriggerBegin(engine::Shape& other) override;

  static void Describe(engine::TypeBuilder<WaterDetector>& t) {
    t.Field("splashEnabled", &WaterDetector::splashEnabled).Op("EnableSplash", &WaterDetector::EnableSplash);
  }

 private:
  void EnableSplash() { splashEnabled = true; }
};

}  // namespace game
