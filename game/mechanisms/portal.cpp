#include "game/mechanisms/portal.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/shape.hpp"
#include "engine/render/trail_drawer.hpp"

namespace game {

RICO_REGISTER(Portal)

void Portal::SetActive(bool value, float duration) {
  active = value;
  flipPending_ = false;
  if (!std::isfinite(duration)) {
    engine::LogWarning(gameObject().Path() + ": Portal SetActive duration is not a number; it stays " +
                       (value ? "on" : "off"));
    return;
  }
  // A time stamp, not a scheduled call: a rest cut short by switching the object off
  // still ends when it is switched on again.
  flipPending_ = true;
  flipTo_ = !value;
  flipAt_ = engine::Time::time() + std::max(0.0f, duration);
}

void Portal::Settle() {
  if (flipPending_ && engine::Time::time() >= flipAt_ - 1e-6) {
    flipPending_ = false;
    active = flipTo_;
  }
}

void Portal::OnStart() {
  sound_ = gameObject().GetComponent<engine::AudioSource>();
  if (portalTarget && tags.empty())
    engine::LogWarning(gameObject().Path() + ": Portal has a portalTarget but no tags; it moves nothing");
}

void Portal::OnUpdate() { Settle(); }

bool Portal::Moves(const engine::Object& o) const {
  return std::find(tags.begin(), tags.end(), o.tag()) != tags.end();
}

void Portal::WarnOnce(const std::string& what) {
  if (warned_) return;
  warned_ = true;
  engine::LogWarning(gameObject().Path() + ": Portal " + what);
}

void Portal::OnTriggerBegin(engine::Shape& other) {
  Settle();
  if (!active) return;
  engine::Object& entering = other.gameObject();
  engine::PhysicsBody* body = other.attachedBody();
  engine::Object* owner = body ? &body->gameObject() : &entering;
  // The collider's own tag, or its body's when the collider is a piece of a larger body.
  if (!Moves(entering) && !Moves(*owner)) return;
  Portal* target = portalTarget.get();
  if (!target || target->IsDestroyed()) {
    WarnOnce("has no portalTarget; \"" + entering.tag() + "\" passes through");
    return;
  }
  enterPoint = entering.transform().position() - transform().position();
  engine::Vec2 to = target->transform().position().xy();
  if (entering.CompareTag("Bullet") || owner->CompareTag("Bullet")) to += enterPoint.xy();
  // Found before the move, cleared after it: no streak is drawn from one end to the other.
  engine::TrailDrawer* trail = owner->GetComponentInChildren<engine::TrailDrawer>();
  if (!Send(other, to)) return;
  if (trail) trail->Clear();
  SetActive(false, kRest);
  if (target != this) target->SetActive(false, kRest);
  if (engine::AudioSource* s = sound_.get(); s && s->clip) s->Play();
}

bool Portal::Send(engine::Shape& collider, engine::Vec2 to) {
  engine::Object& entering = collider.gameObject();
  const engine::Vec2 offset = to - entering.transform().position().xy();
  engine::PhysicsBody* body = collider.attachedBody();
  if (!body) {
    // A shape without a body is moved by its object alone.
    const engine::Vec3 p = entering.transform().position();
    entering.transform().SetPosition({p.x + offset.x, p.y + offset.y, p.z});
    return true;
  }
  bool anchored = false;
  std::vector<engine::PhysicsBody*> group = engine::Physics::JointedBodies(*body, &anchored);
  if (anchored) {
    WarnOnce("cannot move \"" + body->gameObject().Path() + "\": it is held by the world through a joint");
    return false;
  }
  // Every target first, then parents before children: a parent carries its children's
  // objects along, and each body is then set where it belongs.
  struct Move {
    engine::PhysicsBody* body;
    engine::Vec2 at;
    int depth;
  };
  std::vector<Move> moves;
  moves.reserve(group.size());
  for (engine::PhysicsBody* b : group) {
    int depth = 0;
    for (const engine::Transform* t = b->transform().parent(); t; t = t->parent()) ++depth;
    moves.push_back({b, b->position() + offset, depth});
  }
  std::stable_sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.depth < b.depth; });
  for (const Move& m : moves) m.body->SetPosition(m.at);
  return true;
}

}  // namespace game
