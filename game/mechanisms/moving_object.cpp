/*
 * Moves scene objects in three ways. MovingObject resolves its waypoints once, then at each
 * physics step measures the distance to the current one, advances the index when it is close
 * enough and otherwise steers the body towards it. RotatingObject adds to its body's angle each
 * frame, while Moover interpolates the local position directly and, before removal, releases its
 * Ice riders.
 */
#include "game/mechanisms/moving_object.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/clip_animation.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics_types.hpp"
#include "game/base/level_state.hpp"
#include "game/mechanisms/ice.hpp"

namespace game {

RICO_REGISTER(MovingObject)
RICO_REGISTER(RotatingObject)
RICO_REGISTER(Moover)

// ---- MovingObject ----

void MovingObject::TakePoints() {
  // Both OnStart and Activate come here, so a mover activated before its start already has its
  // points, and the second call changes nothing.
  if (pointsTaken_) return;
  pointsTaken_ = true;
  body = gameObject().GetComponent<engine::PhysicsBody>();
  points.clear();
  if (engine::Object* w = waypoints.get())
    for (engine::Transform* c : w->transform().children()) points.emplace_back(&c->gameObject());
  if (!body)
    engine::LogWarning(gameObject().Path() + ": MovingObject has no PhysicsBody; it stays still");
  else if (points.empty())
    engine::LogWarning(gameObject().Path() + ": MovingObject has no waypoints; it stays still");
}

void MovingObject::OnStart() {
  TakePoints();
  // Outside a level scene a mover never starts by itself.
  if (LevelState::Instance() && selfActive) Activate();
}

void MovingObject::Activate() {
  TakePoints();
  // Only a self-starting mover toggles; for the others a repeated Activate leaves them running.
  if (selfActive && active) {
    Deactivate();
    return;
  }
  // Nowhere to go: no body, no waypoints, or a one-way chain already travelled.
  if (!body || points.empty()) return;
  // A finished one-way chain leaves curPoint at the number of points, so it cannot be started
  // again.
  if (curPoint < 0 || curPoint >= static_cast<int32_t>(points.size())) return;
  active = true;
}

void MovingObject::Deactivate() {
  if (engine::PhysicsBody* b = body.get()) b->SetVelocity({0, 0});
  if (auto* anim = gameObject().GetComponent<engine::ClipAnimation>()) anim->Stop();
  active = false;
}

void MovingObject::OnStep() {
  if (!active) return;
  const int32_t n = static_cast<int32_t>(points.size());
  // Waypoints are held as references and read afresh each step: a waypoint that moves is followed,
  // and one that is removed stops the mover here.
  engine::Object* target = curPoint >= 0 && curPoint < n ? points[curPoint].get() : nullptr;
  if (!target || !body) {
    if (!warned_)
      engine::LogWarning(gameObject().Path() + ": MovingObject lost its body or waypoint " +
                         std::to_string(curPoint) + "; it stops");
    warned_ = true;
    Deactivate();
    return;
  }
  curDistance = engine::Vec2::Distance(transform().position().xy(), target->transform().position().xy());
  if (curDistance <= distanceThreshold) {
    curPoint += reverse ? -1 : 1;
    // Past the last waypoint. With 3 points, reaching index 2 gives 3: a one-way mover stops, a
    // returning one reverses and heads for index 1.
    if (curPoint == n) {
      if (!returning) {
        Deactivate();
      } else if (n < 2) {
        // A returning chain of one: it stays at its waypoint.
        curPoint = 0;
        reverse = false;
        body->SetVelocity({0, 0});
      } else {
        reverse = true;
        curPoint = n - 2;
        if (turnAround) TurnAround();
      }
    }
    if (curPoint == -1) {
      reverse = false;
      // Back past the first waypoint, the next target is index 1, or 0 when the chain has a single
      // point.
      curPoint = std::min<int32_t>(1, n - 1);
      if (turnAround) TurnAround();
    }
  }
  // On the step that reaches a waypoint curDistance is still within the threshold, so this call
  // sets no velocity. A mover that has just stopped therefore stays stopped, and steering to the
  // next waypoint begins one step later.
  MoveToNextPoint();
}

void MovingObject::MoveToNextPoint() {
  if (curDistance <= distanceThreshold) return;
  const int32_t n = static_cast<int32_t>(points.size());
  engine::Object* target = curPoint >= 0 && curPoint < n ? points[curPoint].get() : nullptr;
  engine::PhysicsBody* b = body.get();
  if (!target || !b) return;
  direction = target->transform().position().xy() - transform().position().xy();
  // Normalized gives zero for a zero direction: never a NaN velocity.
  b->SetVelocity(direction.Normalized() * speed * engine::Time::fixedDeltaTime());
}

void MovingObject::TurnAround() {
  engine::Vec3 e = transform().localEulerAngles();
  // The remainder folds whole turns away, so 360 counts as 0 and still faces forward, while 180
  // and -180 both count as turned.
  const bool facing = std::abs(std::remainder(e.y, 360.0f)) < 0.01f;
  e.y = facing ? -180.0f : 0.0f;
  transform().SetLocalEulerAngles(e);
}

// ---- RotatingObject ----

void RotatingObject::OnStart() {
  body = gameObject().GetComponent<engine::PhysicsBody>();
  audioComponent = gameObject().GetComponent<engine::AudioSource>();
  if (engine::AudioSource* a = audioComponent.get()) a->volume = 0.5f;
  // Positive angles turn counterclockwise, so clockwise is -1. This replaces any value the scene
  // gave the field.
  rotationDirection = clockwise ? -1.0f : 1.0f;
  if (selfActive) Activate();
}

void RotatingObject::OnUpdate() {
  if (!active) return;
  engine::PhysicsBody* b = body.get();
  if (!b) {
    if (!warned_) engine::LogWarning(gameObject().Path() + ": RotatingObject has no PhysicsBody; it stays still");
    warned_ = true;
    return;
  }
  b->SetRotation(b->rotation() + rotationSpeed * rotationDirection * engine::Time::deltaTime());
}

void RotatingObject::OnContactBegin(const engine::Contact&) {
  if (!gameObject().CompareTag("Saw") || !LevelState::Instance()) return;
  if (engine::AudioSource* a = audioComponent.get()) a->Play();
}

// ---- Moover ----

void Moover::OnStart() { posA = transform().localPosition(); }

void Moover::OnStep() {
  lerpA += speed;
  // The clamp keeps an overshoot on the end point: at speed 0.3 the fourth step reaches about 1.2
  // but places the object exactly at posB.
  transform().SetLocalPosition(engine::Vec3::Lerp(posA, posB, std::clamp(lerpA, 0.0f, 1.0f)));
  if (lerpA >= 1) {
    lerpA = 0;
    // Swapping the ends makes the next leg run back with the same 0 to 1 count.
    std::swap(posA, posB);
  }
}

void Moover::OnRemoving() {
  // Riders step off first: what rides the platform does not vanish with it.
  std::vector<Ice*> riders;
  // Riders are gathered before any is released, because UnMoover changes the parent and with it
  // the list of children being walked here.
  for (engine::Transform* c : transform().children())
    if (Ice* ice = c->gameObject().GetComponent<Ice>(); ice && ice->inMoover) riders.push_back(ice);
  for (Ice* ice : riders) ice->UnMoover();
}

}  // namespace game
