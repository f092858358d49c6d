#pragma once
// Keeps the far and near perspective cameras of the rig matched to the main orthographic
// camera: at the main camera's distance to the play plane both see exactly what it sees,
// so the play plane looks flat while deeper layers (far camera) and nearer ones (near
// camera) shift with parallax as the camera moves.

#include "engine/core/reflect.hpp"
#include "engine/render/camera.hpp"

namespace game {

class CameraParallax : public engine::Behaviour {
  RICO_COMPONENT(CameraParallax, engine::Behaviour)
 public:
  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<engine::Camera> farCamera;
  engine::Ref<engine::Camera> nearCamera;

  // Sets the rig up (kinds, clearing, drawing depths); a scene holds the rig as this
  // leaves it, so play does not call it.
  void InitCameras();
  // Matches clip ranges and fields of view to the main camera.
  void UpdateCameras();

  void OnUpdate() override { UpdateCameras(); }

  static void Describe(engine::TypeBuilder<CameraParallax>& t) {
    t.Field("mainCamera", &CameraParallax::mainCamera)
        .Field("farCamera", &CameraParallax::farCamera)
        .Field("nearCamera", &CameraParallax::nearCamera)
        .Op("InitCameras", &CameraParallax::InitCameras)
        .Op("UpdateCameras", &CameraParallax::UpdateCameras);
  }
};

}  // namespace game
