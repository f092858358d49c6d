/*
 * Splits depth between two perspective cameras at the main camera's distance from z = 0,
 * recomputed from the main camera on each update. The clear modes and depths set by InitCameras
 * stack the pictures: far, main, near.
 */
#include "game/view/camera_parallax.hpp"

#include <cmath>

#include "engine/core/object.hpp"

namespace game {

RICO_REGISTER(CameraParallax)

namespace {
void PlaceOnRig(engine::Camera& c) {
  engine::Transform& t = c.transform();
  t.SetLocalPosition({0, 0, 0});
  t.SetRotation(engine::Quat::Identity());
  t.SetLocalScale({1, 1, 1});
}
}  // namespace

void CameraParallax::InitCameras() {
  if (engine::Camera* far = farCamera.get()) {
    PlaceOnRig(*far);
    far->orthographic = false;
    far->clearFlags = engine::CameraClear::SolidColor;
    far->depth = -6;
    far->transparencySortMode = engine::CameraSortMode::Orthographic;
  }
  if (engine::Camera* main = mainCamera.get()) {
    main->orthographic = true;
    // Clearing here would wipe the far camera's picture, which is drawn first and shows behind
    // this one.
    main->clearFlags = engine::CameraClear::Nothing;
    main->depth = 0;
  }
  if (engine::Camera* near = nearCamera.get()) {
    PlaceOnRig(*near);
    near->orthographic = false;
    // Keeps the colours drawn so far but drops their depth, so near layers are not hidden by them.
    near->clearFlags = engine::CameraClear::DepthOnly;
    near->depth = 3;
    near->transparencySortMode = engine::CameraSortMode::Orthographic;
  }
}

void CameraParallax::UpdateCameras() {
  engine::Camera* main = mainCamera.get();
  engine::Camera* far = farCamera.get();
  engine::Camera* near = nearCamera.get();
  if (!main || !far || !near) return;
  float a = main->orthographicSize;
  float b = std::fabs(main->transform().position().z);

  // The far camera starts where the near one ends: with b = 10, a layer 12 away falls to far, one
  // 8 away to near.
  far->nearClipPlane = b;
  far->farClipPlane = main->farClipPlane;
  near->farClipPlane = b;
  near->nearClipPlane = main->nearClipPlane;

  // At distance b this field of view covers exactly the main camera's view height.
  float fov = 2 * std::atan(a / b) * 57.29578f;
  // In degrees: a = 5 and b = 10 give about 53.1.
  far->fieldOfView = fov;
  near->fieldOfView = fov;
}

}  // namespace game
