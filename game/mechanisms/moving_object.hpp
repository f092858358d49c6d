#pragma once
// Movers and rotators. A MovingObject drives its body along a chain of waypoints by
// setting its velocity at each physics step; a RotatingObject turns its body at a
// constant rate every frame (saws among them); a Moover slides an object between two
// local positions. Movers and rotators are switched from the scene (a pressure button's
// actions, a clickable object's message) through Activate and Deactivate.

#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/math.hpp"
#include "engine/core/reflect.hpp"
#include "engine/physics/physics_body.hpp"

namespace game {

class MovingObject : public engine::Behaviour {
  RICO_COMPONENT(MovingObject, engine::Behaviour)
 public:
  // Velocity is speed x the physics step length: speed 100 at steps of 0.01 s is 1 unit/s.
  float speed = 1.0f;
  float distanceThreshold = 0.2f;  // planar distance at which a waypoint counts as reached
  bool selfActive = false;         // starts with the level; Activate then toggles it
  bool returning = false;          // ping-pong along the chain instead of stopping at its end
  bool turnAround = true;          // mirrored about the vertical axis at each end
  engine::Ref<engine::Object> waypoints;  // its children, in order, are the waypoints
  std::vector<engine::Ref<engine::Object>> points;
  int32_t curPoint = 0;
  bool reverse = false;
  float curDistance = 0;
  engine::Vec2 direction{};
  bool active = false;
  engine::Ref<engine::PhysicsBody> body;

  void Activate();
  void Deactivate();

  void OnStart() override;
  void OnStep() override;

  static void Describe(engine::TypeBuilder<MovingObject>& t) {
    t.Field("speed", &MovingObject::speed)
        .Field("distanceThreshold", &MovingObject::distanceThreshold)
        .Field("selfActive", &MovingObject::selfActive)
        .Field("returning", &MovingObject::returning)
        .Field("turnAround", &MovingObject::turnAround)
        .Field("waypoints", &MovingObject::waypoints)
        .Field("curPoint", &MovingObject::curPoint)
        .Field("reverse", &MovingObject::reverse)
        .Field("curDistance", &MovingObject::curDistance)
        .Field("direction", &MovingObject::direction)
        .Field("active", &MovingObject::active)
        .Op("Activate", &MovingObject::Activate)
        .Op("Deactivate", &MovingObject::Deactivate);
  }

 private:
  void TakePoints();
  void MoveToNextPoint();
  void TurnAround();
  bool pointsTaken_ = false;
  bool warned_ = false;
};

class RotatingObject : public engine::Behaviour {
  RICO_COMPONENT(RotatingObject, engine::Behaviour)
 public:
  float rotationSpeed = 10;  // degrees per second
  bool clockwise = true;
  bool selfActive = false;
  float rotationDirection = -1;
  bool active = false;
  engine::Ref<engine::PhysicsBody> body;
  engine::Ref<engine::AudioSource> audioComponent;  // the saw's sound, optional

  void Activate() { active = !(selfActive && active); }
  void Deactivate() { active = false; }

  void OnStart() override;
  void OnUpdate() override;
  void OnContactBegin(const engine::Contact& contact) override;

  static void Describe(engine::TypeBuilder<RotatingObject>& t) {
    t.Field("rotationSpeed", &RotatingObject::rotationSpeed)
        .Field("clockwise", &RotatingObject::clockwise)
        .Field("selfActive", &RotatingObject::selfActive)
        .Field("rotationDirection", &RotatingObject::rotationDirection)
        .Field("active", &RotatingObject::active)
        .Op("Activate", &RotatingObject::Activate)
        .Op("Deactivate", &RotatingObject::Deactivate);
  }

 private:
  bool warned_ = false;
};

// Slides its object from where it starts to posB and back, a fraction of a leg per step.
// The ice platform of Ice riders: they are set free before the platform is removed.
class Moover : public engine::Behaviour {
  RICO_COMPONENT(Moover, engine::Behaviour)
 public:
  engine::Vec3 posA{};
  engine::Vec3 posB{};   // relative to the object's parent
  float speed = 0.01f;   // fraction of a leg per physics step
  float lerpA = 0;

  void OnStart() override;
  void OnStep() override;
  void OnRemoving() override;

  static void Describe(engine::TypeBuilder<Moover>& t) {
    t.Field("posA", &Moover::posA)
        .Field("posB", &Moover::posB)
        .Field("speed", &Moover::speed)
        .Field("lerpA", &Moover::lerpA);
  }
};

}  // namespace game
