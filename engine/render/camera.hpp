#pragma once
// A camera draws the layers in its culling mask onto the whole screen. It looks along
// its own forward axis (+z unless turned): a camera at z = -10 sees the play plane
// z = 0 ten units in front of it. Orthographic cameras show a fixed half-height of
// world units; perspective ones a vertical field of view. Other screen shapes than
// the 16:9 reference show more or less to the sides; the view height is kept.
//
// Screen points are pixels from the bottom-left corner, y up; their z is the distance
// in front of the camera along its forward axis.

#include <cstdint>
#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/render/named_enum.hpp"

namespace engine {

enum class CameraClear { SolidColor, DepthOnly, Nothing };
// How drawables of equal sorting order are put in distance order: along the view axis
// (orthographic), by straight-line distance (perspective), or by the camera's kind.
enum class CameraSortMode { Default, Perspective, Orthographic };

}  // namespace engine

RICO_ENUM_NAMES(engine::CameraClear, "SolidColor", "DepthOnly", "Nothing")
RICO_ENUM_NAMES(engine::CameraSortMode, "Default", "Perspective", "Orthographic")

namespace engine {

class Camera : public Behaviour {
  RICO_COMPONENT(Camera, Behaviour)
 public:
  bool orthographic = true;
  float orthographicSize = 5;  // half the view height, world units
  float fieldOfView = 60;      // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // Depth only and nothing both keep what earlier cameras drew (our 2D drawing keeps
  // no depth buffer: order comes from sorting).
  CameraClear clearFlags = CameraClear::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  float depth = 0;  // cameras draw lowest depth first
  uint32_t cullingMask = 0xFFFFFFFFu;
  CameraSortMode transparencySortMode = CameraSortMode::Default;

  static void Describe(TypeBuilder<Camera>& t);

  // The camera tagged "MainCamera", else the first enabled one; null when none.
  static Camera* main();
  // Enabled cameras in drawing order (depth, then the order they were enabled in).
  static std::vector<Camera*> allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Vec3 WorldToCameraPoint(Vec3 world) const;  // x right, y up, z forward
  Vec3 CameraToWorldPoint(Vec3 cam) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // Viewport points run 0..1 across the screen.
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  // Screen pixels per world unit for something at this distance in front.
  float PixelsPerUnitAt(float distance) const;
  bool SortsByDistance() const {
    return transparencySortMode == CameraSortMode::Perspective ||
           (transparencySortMode == CameraSortMode::Default && !orthographic);
  }
  bool SeesLayer(int layer) const {
    return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u;
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
