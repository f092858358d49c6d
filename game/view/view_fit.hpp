#pragma once
// Keeps a level's play area on screen whatever the window's shape: the orthographic
// camera shows at least minHalfHeight above and below its centre and at least
// minHalfWidth to each side, so a 4:3 tablet sees the whole level as a 16:9 phone does
// (with more sky), and a wide window sees more at the sides. The camera-rig cameras
// follow the main camera's size on their own.

#include "engine/core/reflect.hpp"
#include "engine/render/camera.hpp"

namespace game {

class ViewFit : public engine::Behaviour {
  RICO_COMPONENT(ViewFit, engine::Behaviour)
 public:
  float minHalfWidth = 8.85f;
  float minHalfHeight = 5;
  engine::Ref<engine::Camera> targetCamera;  // this object's camera unless set

  // The half-height that shows both minimums at an aspect ratio (width / height).
  static float HalfHeightFor(float aspect, float minHalfWidth, float minHalfHeight);

  void OnCreate() override;
  void OnStart() override { Fit(); }
  void OnUpdate() override { Fit(); }

  static void Describe(engine::TypeBuilder<ViewFit>& t) {
    t.Field("minHalfWidth", &ViewFit::minHalfWidth)
        .Field("minHalfHeight", &ViewFit::minHalfHeight)
        .Field("targetCamera", &ViewFit::targetCamera)
        .Op("Fit", &ViewFit::Fit);
  }

  void Fit();
};

}  // namespace game
