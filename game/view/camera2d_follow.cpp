#include "game/view/camera2d_follow.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "game/base/level_state.hpp"

namespace game {

RICO_REGISTER(Camera2DFollow)

using engine::Vec3;

namespace {
Vec3 MoveTowards(Vec3 current, Vec3 goal, float maxDelta) {
  Vec3 d = goal - current;
  float dist = d.Magnitude();
  if (dist <= maxDelta || dist == 0) return goal;
  return current + d / dist * maxDelta;
}
}  // namespace

Vec3 Camera2DFollow::SmoothDamp(Vec3 current, Vec3 goal, Vec3& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - goal;
  Vec3 temp = (velocity + change * omega) * dt;
  velocity = (velocity - temp * omega) * e;
  Vec3 result = goal + (change + temp) * e;
  // Never past the goal: a large step would otherwise swing the camera beyond it.
  if (Vec3::Dot(goal - current, result - goal) > 0) {
    result = goal;
    velocity = {};
  }
  return result;
}

void Camera2DFollow::OnStart() {
  defaultDamping = damping;
  if (engine::Object* t = target.get()) {
    m_LastTargetPosition = t->transform().position() + offset;
    m_OffsetZ = (transform().position() - t->transform().position()).z;
  } else {
    engine::LogWarning(gameObject().Path() + ": Camera2DFollow has no target; the camera stays put");
  }
  // The camera moves in the world on its own, whatever its rig does.
  transform().SetParent(nullptr, true);
  cam = gameObject().GetComponent<engine::Camera>();
  if (!cam)
    engine::LogWarning(gameObject().Path() + ": Camera2DFollow has no Camera on its object; it does not zoom");
  if (minOrthoSize <= 0)
    engine::LogWarning(gameObject().Path() + ": Camera2DFollow minOrthoSize " + std::to_string(minOrthoSize) +
                       " is not above 0; the offset is not scaled with the zoom");
  defaultOffset = offset;
}

void Camera2DFollow::OnStep() {
  engine::Object* t = target.get();
  if (!t) return;
  const float dt = engine::Time::deltaTime();
  Vec3 targetPos = t->transform().position();
  Vec3 camPos = transform().position();

  float dx = (targetPos - m_LastTargetPosition).x;
  float dist = engine::Vec2::Distance(targetPos.xy(), camPos.xy());

  engine::PhysicsBody* body = targetBody.get();
  LevelState* lm = body ? LevelState::Instance() : nullptr;
  if (body) {
    // A camera far behind (a teleport, a level start) catches up almost at once.
    damping = dist > 15 ? 0.01f : defaultDamping;

    if (std::fabs(dx) > lookAheadMoveThreshold)
      m_LookAheadPos = Vec3{lookAheadFactor * (dx >= 0 ? 1.0f : -1.0f), 0, 0};
    else
      m_LookAheadPos = MoveTowards(m_LookAheadPos, Vec3{}, lookAheadReturnSpeed * dt);

    engine::Vec2 v = body->velocity();
    if (lm && v.y > 2 && lm->Active())
      curOrthoSize = v.Magnitude();
    else
      curOrthoSize = v.x;

    if (lm) {
      if (lm->Completed() || lm->GameOver()) {
        auto* first = engine::FindFirst<Camera2DFollow>();
        offset = Vec3{0, 0, first ? first->offset.z : offset.z};
      } else {
        offset = defaultOffset;
      }
    }
  } else {
    curOrthoSize = minOrthoSize;
  }

  if (engine::Camera* c = cam.get()) {
    if (zoomOn) {
      float goal = engine::Clamp(curOrthoSize, minOrthoSize, maxOrthoSize);
      c->orthographicSize = engine::Lerp(c->orthographicSize, goal, engine::Clamp01(dt * zoomSpeed));
    } else {
      c->orthographicSize = maxOrthoSize;
    }
  }

  // Without a body there is no velocity to lead with, but the camera still follows at
  // its depth (a goal left at the origin would pull it into the play plane).
  engine::Vec2 v = body ? body->velocity() : engine::Vec2{};
  float zoomRatio = minOrthoSize > 0 ? curOrthoSize / minOrthoSize : 1.0f;
  aheadTargetPos =
      targetPos + Vec3{0, 0.55f * v.y, 0} + offset * zoomRatio + m_LookAheadPos + Vec3{0, 0, m_OffsetZ};

  newPos = SmoothDamp(camPos, aheadTargetPos, m_CurrentVelocity, damping, dt);
  // Only y and depth are smoothed: the horizontal follow is exact.
  newPos.x = targetPos.x + offset.x;
  transform().SetPosition(newPos);
  m_LastTargetPosition = targetPos;
}

}  // namespace game
