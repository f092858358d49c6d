#pragma once
// The level's small glue: spawners that keep dropping copies, pressure buttons that fire
// a list of scene actions once, clickable objects that send a message, rope cutters, and
// a restart control.

#include <string>
#include <vector>

#include "engine/core/action.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/template.hpp"
#include "engine/input/click_system.hpp"

namespace game {

// Copies a randomly chosen template at its own place after random pauses. It keeps at
// most maxAlive of its copies in the world at once (a spawn is skipped while full).
class ObjectSpawner : public engine::Behaviour {
  RICO_COMPONENT(ObjectSpawner, engine::Behaviour)
 public:
  std::vector<engine::Template> objectsToSpawn;
  float minTimeBetweenSpawn = 1;  // seconds; both bounds are kept at 0.1 s at least
  float maxTimeBetweenSpawn = 2;
  bool Active = true;             // false at a spawn ends the spawning for good
  int32_t maxAlive = 12;
  float currentDelay = 0;

  // Live copies made by this spawner.
  int AliveCount();

  void OnStart() override;

  static void Describe(engine::TypeBuilder<ObjectSpawner>& t) {
    t.Field("objectsToSpawn", &ObjectSpawner::objectsToSpawn)
        .Field("minTimeBetweenSpawn", &ObjectSpawner::minTimeBetweenSpawn)
        .Field("maxTimeBetweenSpawn", &ObjectSpawner::maxTimeBetweenSpawn)
        .Field("Active", &ObjectSpawner::Active)
        .Field("maxAlive", &ObjectSpawner::maxAlive)
        .Field("currentDelay", &ObjectSpawner::currentDelay);
  }

 private:
  engine::Sequence Spawning();
  std::vector<engine::Ref<engine::Object>> copies_;
};

// A pressure button: the first bullet, obstacle, crate or enemy to reach it fires Action.
class ButtonTrigger : public engine::Behaviour {
  RICO_COMPONENT(ButtonTrigger, engine::Behaviour)
 public:
  engine::ActionList Action;
  bool activated = false;

  void OnTriggerBegin(engine::Shape& other) override;
  void OnContactBegin(const engine::Contact& contact) override;

  static void Describe(engine::TypeBuilder<ButtonTrigger>& t) {
    t.Field("Action", &ButtonTrigger::Action).Field("activated", &ButtonTrigger::activated);
  }

 private:
  void Touched(engine::Object* other);
};

// A clicked or tapped object sends messageOnClick to scriptOnClick.
class ObjectButton : public engine::Behaviour, public engine::PointerTarget {
  RICO_COMPONENT(ObjectButton, engine::Behaviour)
 public:
  engine::Ref<engine::Object> scriptOnClick;
  std::string messageOnClick;

  void OnPointerClick() override;

  static void Describe(engine::TypeBuilder<ObjectButton>& t) {
    t.Field("scriptOnClick", &ObjectButton::scriptOnClick).Field("messageOnClick", &ObjectButton::messageOnClick);
  }
};

// Cuts a rope that touches it: the touched segment goes, the first segment's hinge lets
// go, and the anchor goes with it when the anchor is part of the rope.
class RopeCutter : public engine::Behaviour {
  RICO_COMPONENT(RopeCutter, engine::Behaviour)
 public:
  void OnContactBegin(const engine::Contact& contact) override;
  // The cut itself, for a segment tagged "Rope".
  static void Cut(engine::Object& segment);

  static void Describe(engine::TypeBuilder<RopeCutter>&) {}
};

// Reloads the level being played (a scene binds RestartLevel to a control).
class Restart : public engine::Behaviour {
  RICO_COMPONENT(Restart, engine::Behaviour)
 public:
  void RestartLevel() { ReloadActiveScene(); }
  // By the build index, or by its file for a scene opened from a path.
  static void ReloadActiveScene();

  static void Describe(engine::TypeBuilder<Restart>& t) { t.Op("RestartLevel", &Restart::RestartLevel); }
};

// The object a shape belongs to as a toucher: its body's object, else its own.
engine::Object* ToucherOf(engine::Shape& shape);

}  // namespace game
