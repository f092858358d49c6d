#pragma once
// A gravity switch, on its indicator (an arrow drawn pointing up): the world's gravity
// takes the next vector of gravityVectors every `interval` seconds, a world-space text
// counts the whole seconds left, and the indicator turns so that its up points where
// things fall. Gravity is one setting of the whole world: two switches overwrite each
// other, and a switch that is switched off, removed or left with its scene puts the
// project's gravity back.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/world_text.hpp"

namespace game {

class GravityController : public engine::Behaviour {
  RICO_COMPONENT(GravityController, engine::Behaviour)
 public:
  std::vector<engine::Vec2> gravityVectors;  // used in turn, units per second squared
  float interval = 5;                        // seconds each vector stays
  engine::Ref<engine::WorldText> timerTextMesh;
  std::string timerString;  // the last text shown
  float timer = 0;          // seconds since the last switch
  int32_t curVectorIndex = 0;

  // A count as the counter shows it: the nearest whole number, halves away from zero,
  // never below 0 (2.5 -> "3", 0.5 -> "1", -0.4 -> "0").
  static std::string CountdownText(float seconds);
  // The indicator's turn (degrees about z) that points its up along g.
  static float IndicatorAngle(engine::Vec2 g);

  // Switched on and off from scene actions; off puts the project's gravity back.
  void Activate() { SetEnabled(true); }
  void Deactivate() { SetEnabled(false); }

  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;

  static void Describe(engine::TypeBuilder<GravityController>& t) {
    t.Field("gravityVectors", &GravityController::gravityVectors)
        .Field("interval", &GravityController::interval)
        .Field("timerTextMesh", &GravityController::timerTextMesh)
        .Field("timerString", &GravityController::timerString)
        .Field("timer", &GravityController::timer)
        .Field("curVectorIndex", &GravityController::curVectorIndex)
        .Op("Activate", &GravityController::Activate)
        .Op("Deactivate", &GravityController::Deactivate);
  }

 private:
  // Sets the world's gravity to the current vector and turns the indicator.
  void Apply();

  bool started_ = false;
  bool changedGravity_ = false;  // this switch set the world's gravity since it was enabled
  engine::Ref<engine::AudioSource> sound_;  // plays at each switch, when there is one
};

}  // namespace game
