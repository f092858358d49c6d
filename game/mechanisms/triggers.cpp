/*
 * Turns touches, clicks and elapsed time into scene changes: timed copies, action lists, messages,
 * cut ropes and a scene reload. The components work independently, and each keeps what state it
 * needs, such as the spawner's list of copies. Those driven by touch first reduce the event to one
 * object and then check its tag.
 */
#include "game/mechanisms/triggers.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/shape.hpp"
#include "engine/scene/instantiate.hpp"

namespace game {

RICO_REGISTER(ObjectSpawner)
RICO_REGISTER(ButtonTrigger)
RICO_REGISTER(ObjectButton)
RICO_REGISTER(RopeCutter)
RICO_REGISTER(Restart)

engine::Object* ToucherOf(engine::Shape& shape) {
  if (engine::PhysicsBody* b = shape.attachedBody()) return &b->gameObject();
  return &shape.gameObject();
}

// ---- ObjectSpawner ----

void ObjectSpawner::OnStart() {
  if (!objectsToSpawn.empty()) StartSequence("Spawning", Spawning());
}

int ObjectSpawner::AliveCount() {
  // Copies can be destroyed elsewhere, so dead references are dropped before counting; this is
  // what frees places under maxAlive.
  std::erase_if(copies_, [](const engine::Ref<engine::Object>& r) { return !r || r->IsDestroyed(); });
  return static_cast<int>(copies_.size());
}

engine::Sequence ObjectSpawner::Spawning() {
  for (;;) {
    if (!Active) co_return;
    // Gathered anew each round, since the public list may change during a pause. The pointers lead
    // into that list, so they must not be used after the co_await below.
    std::vector<const engine::Template*> usable;
    for (const engine::Template& t : objectsToSpawn)
      if (t) usable.push_back(&t);
    if (usable.empty()) {
      engine::LogWarning(gameObject().Path() + ": ObjectSpawner has no template it can copy; it stops");
      co_return;
    }
    const engine::Template& pick = *usable[engine::Random::Range(0, static_cast<int>(usable.size()))];
    float lo = std::max(0.1f, minTimeBetweenSpawn);
    float hi = std::max(0.1f, maxTimeBetweenSpawn);
    // Bounds given the wrong way round are swapped: a minimum of 3 and a maximum of 1 draw from 1
    // to 3 s.
    if (lo > hi) std::swap(lo, hi);
    currentDelay = engine::Random::Range(lo, hi);
    // Full: this spawn is skipped, so an endless spawner cannot fill the world.
    if (AliveCount() < maxAlive)
      if (engine::Object* o = engine::Instantiate(pick, transform().position(), transform().rotation()))
        copies_.emplace_back(o);
    // The pause follows the spawn, so the first copy appears without a delay. A skipped spawn
    // waits too; otherwise a full spawner would loop without ever yielding.
    co_await engine::WaitSeconds{currentDelay};
  }
}

// ---- ButtonTrigger ----

void ButtonTrigger::OnTriggerBegin(engine::Shape& other) { Touched(ToucherOf(other)); }

void ButtonTrigger::OnContactBegin(const engine::Contact& contact) { Touched(contact.otherObject.get()); }

void ButtonTrigger::Touched(engine::Object* other) {
  if (!other || activated) return;
  if (!(other->CompareTag("Bullet") || other->CompareTag("Obstacle") || other->CompareTag("Box") ||
        other->CompareTag("Enemy")))
    return;
  // Set before the actions run, so a touch that one of them causes cannot fire the list a second
  // time.
  activated = true;
  // In their configured order; one that reaches nothing is named and skipped.
  for (const engine::Action& a : Action)
    if (!a.Invoke())
      engine::LogWarning(gameObject().Path() + ": ButtonTrigger action \"" + a.op +
                         (a.target ? "\" found no receiver" : "\" has no target"));
}

// ---- ObjectButton ----

void ObjectButton::OnPointerClick() {
  engine::Object* to = scriptOnClick.get();
  if (!to) {
    engine::LogWarning(gameObject().Path() + ": ObjectButton has no scriptOnClick; \"" + messageOnClick +
                       "\" goes nowhere");
    return;
  }
  to->SendMessage(messageOnClick, {}, true);
}

// ---- RopeCutter ----

void RopeCutter::OnContactBegin(const engine::Contact& contact) {
  if (engine::Object* other = contact.otherObject.get(); other && other->CompareTag("Rope")) Cut(*other);
}

void RopeCutter::Cut(engine::Object& segment) {
  // A segment may be reported again after it was cut, for instance by a second contact; the later
  // call does nothing.
  if (segment.IsDestroyed()) return;
  engine::Transform* rope = segment.transform().parent();
  // The rope is the segment's parent, and its first child is taken as the one whose hinge holds
  // the rope up. A segment without a parent has no hinge to release and is simply destroyed.
  engine::Object* first = rope && rope->childCount() > 0 ? &rope->GetChild(0)->gameObject() : nullptr;
  if (first && !first->IsDestroyed()) {
    if (auto* hinge = first->GetComponent<engine::HingeJoint>(); hinge && hinge->connectedBody()) {
      engine::Object& anchor = hinge->connectedBody()->gameObject();
      hinge->SetEnabled(false);
      // Only the rope's own anchor: never the ground, a platform or a figure it hangs from.
      if (&anchor != &segment && &anchor.transform() != rope && anchor.transform().IsChildOf(*rope) && !anchor.CompareTag("Rope"))
        engine::Destroy(&anchor);
    }
  }
  engine::Destroy(&segment);
}

// ---- Restart ----

void Restart::ReloadActiveScene() {
  const engine::SceneInfo& scene = engine::SceneManager::ActiveScene();
  // A scene opened from a file (tests, --scene path) has no build index.
  if (scene.buildIndex >= 0)
    engine::SceneManager::LoadScene(scene.buildIndex);
  else
    engine::SceneManager::LoadScene(scene.path);
}

}  // namespace game
