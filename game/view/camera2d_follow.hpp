#pragma once
// Moves the orthographic camera on its object after a followed object, at every physics
// step: exactly in x, smoothed in y and depth, leading a little in the direction of fast
// horizontal motion and rising ahead of fast upward motion. With zoomOn the view widens
// with the target's speed. Once the level is won or lost the camera centres on the
// target (the depth offset stays).

#include "engine/core/reflect.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/camera.hpp"

namespace game {

class Camera2DFollow : public engine::Behaviour {
  RICO_COMPONENT(Camera2DFollow, engine::Behaviour)
 public:
  float damping = 0.2f;  // seconds; drops to 0.01 while the camera is far behind
  float lookAheadFactor = 1;
  float lookAheadReturnSpeed = 1;
  float lookAheadMoveThreshold = 0.2f;  // world units per physics step
  float minOrthoSize = 2.5f;
  float maxOrthoSize = 5.2f;
  float zoomSpeed = 1.2f;
  engine::Vec3 offset{1, 0, 0};
  bool zoomOn = false;

  // Follow state, kept between physics steps.
  float m_OffsetZ = 0;
  engine::Vec3 m_LastTargetPosition{};
  engine::Vec3 m_CurrentVelocity{};
  engine::Vec3 m_LookAheadPos{};
  float curOrthoSize = 0;
  float defaultDamping = 0.2f;
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::Object> target;
  engine::Ref<engine::PhysicsBody> targetBody;
  engine::Vec3 defaultOffset{1, 0, 0};
  engine::Vec3 aheadTargetPos{};
  engine::Vec3 newPos{};

  void OnStart() override;
  void OnStep() override;

  static void Describe(engine::TypeBuilder<Camera2DFollow>& t) {
    t.Field("damping", &Camera2DFollow::damping)
        .Field("lookAheadFactor", &Camera2DFollow::lookAheadFactor)
        .Field("lookAheadReturnSpeed", &Camera2DFollow::lookAheadReturnSpeed)
        .Field("lookAheadMoveThreshold", &Camera2DFollow::lookAheadMoveThreshold)
        .Field("minOrthoSize", &Camera2DFollow::minOrthoSize)
        .Field("maxOrthoSize", &Camera2DFollow::maxOrthoSize)
        .Field("zoomSpeed", &Camera2DFollow::zoomSpeed)
        .Field("offset", &Camera2DFollow::offset)
        .Field("zoomOn", &Camera2DFollow::zoomOn)
        .Field("target", &Camera2DFollow::target)
        .Field("targetBody", &Camera2DFollow::targetBody);
  }

  // The critically damped smoothing of one step: moves `current` toward `goal` over
  // `dt` seconds with smoothing time `smoothTime`, carrying `velocity` between calls.
  static engine::Vec3 SmoothDamp(engine::Vec3 current, engine::Vec3 goal, engine::Vec3& velocity,
                                 float smoothTime, float dt);
};

}  // namespace game
