/*
 * Turns touches on one body part into effects on that part and into state changes on the Ragdoll
 * it belongs to. OnContactBegin is the main path: it deals with a bullet first, then measures the
 * contact's strength and compares it with rising thresholds for particles, flash and death. Every
 * death here goes through Ragdoll::SetIsAlive(false) behind an IsAlive test, because each false
 * write runs the death again. Fire and headshots end in BreakPart, which takes the part out of the
 * figure's hierarchy. Redness runs over many frames and shares attack, burning and the sprite
 * colour with the contact and fire handlers.
 */
#include "game/ragdoll/body.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/shape.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/base/level_state.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/ragdoll/ragdoll.hpp"

namespace game {

RICO_REGISTER(Body)

namespace {
bool Tagged(const engine::Object& o, std::initializer_list<const char*> tags) {
  for (const char* t : tags)
    if (o.CompareTag(t)) return true;
  return false;
}
}  // namespace

void Body::Describe(engine::TypeBuilder<Body>& t) {
  // The names "BreakPart" and "Redness" are also passed as strings to Invoke and StartSequence
  // below, so the spellings have to stay in step.
  t.Field("bodyType", &Body::bodyType)
      .Field("bones", &Body::bones)
      .Field("forceBounce", &Body::forceBounce)
      .Field("pRagDoll", &Body::pRagDoll)
      .Field("detached", &Body::detached)
      .Field("body", &Body::body)
      .Field("sprite", &Body::sprite)
      .Field("attack", &Body::attack)
      .Field("hitForce", &Body::hitForce)
      .Field("hJoint", &Body::hJoint)
      .Field("fJoint", &Body::fJoint)
      .Field("children", &Body::children)
      .Field("burning", &Body::burning)
      .Op("BreakPart", &Body::BreakPart)
      .Op("DisableArmsGrab", &Body::DisableArmsGrab)
      .Op("Redness", &Body::Redness);
}

// Overwrites whatever the scene stored for the component references, children, forceBounce and
// detached.
void Body::OnStart() {
  engine::Object& o = gameObject();
  body = o.GetComponent<engine::PhysicsBody>();
  sprite = o.GetComponent<engine::SpriteDrawer>();
  hJoint = o.GetComponent<engine::HingeJoint>();
  fJoint = o.GetComponent<engine::FixedJoint>();
  children.clear();
  for (Body* b : o.GetComponentsInChildren<Body>()) children.emplace_back(b);

  HideBones(false);
  forceBounce = 0.2f;
  detached = false;

  // The mean of the absolute x and y scale, so a mirrored figure still gets a positive size: scale
  // (-0.8, 0.8) gives m = 0.8 and a mass of 0.5 * 0.512 = 0.256. Without a ragdoll m stays 1 and
  // the mass is 0.5.
  float m = 1;
  if (Ragdoll* rd = pRagDoll.get()) {
    const engine::Vec3 s = rd->transform().localScale();
    m = (std::fabs(s.x) + std::fabs(s.y)) / 2;
  } else {
    engine::LogWarning(o.Path() +
                       ": Body belongs to no Ragdoll (none above it when it was "
                       "made); its contacts do nothing");
  }
  if (engine::PhysicsBody* b = body.get()) {
    b->SetSleepMode(engine::SleepMode::StartAwake);
    b->SetGravityScale(2);
    b->SetAngularDrag(0.05f);
    b->SetMass(0.5f * m * m * m);
  }
}

void Body::ParticleEffect(const engine::Template& obj, engine::Vec3 pos, engine::Quat rotation) {
  if (!obj) return;
  engine::Instantiate(obj, pos, rotation, &transform());
}

void Body::OnContactBegin(const engine::Contact& contact) {
  engine::Object* other = contact.otherObject.get();
  Ragdoll* rd = pRagDoll.get();
  if (!other || !rd) return;
  PlayerData* pd = PlayerData::Instance();
  const engine::Vec2 P = contact.point();

  if (other->CompareTag("Bullet")) {
    // The bullet passes through the rest of this figure.
    if (engine::Shape* s = contact.otherShape.get()) rd->IgnoreAmmo(*s);
    // Has to come before BreakPart further down: OnPhysics reaches the bodies under the figure's
    // root, and a torn-off head is no longer among them.
    rd->OnPhysics();
    engine::Vec2 from =
        contact.otherBody ? contact.otherBody->position() : other->transform().position().xy();
    if (auto* shot = other->GetComponent<Projectile>()) from = shot->lastPos();
    const engine::Vec2 own = body ? body->position() : transform().position().xy();
    const engine::Vec2 d = (from - own).Normalized();
    // With the bullet to the right, d is (1, 0), a is 0 and the spray is turned to -180 degrees,
    // to the left; with it above, a is 90 degrees and the spray is turned to -90, downwards.
    const float a = std::atan2(d.y, d.x);
    // The spray points away from where the bullet came from.
    if (pd->blood)
      ParticleEffect(rd->_blood, transform().position(),
                     engine::Quat::Euler(0, 0, a * 57.29578f - 180));
    // Tested before SetIsAlive(false) below, so just the shot that kills can count as a headshot.
    // The head comes off even when there is no LevelState to show the popup.
    if (bodyType == BodyTypes::Head && rd->IsAlive()) {
      if (LevelState* lm = LevelState::Instance()) {
        const engine::Vec3 p = transform().position();
        lm->ShowPopup(engine::Vec2{p.x, p.y} + engine::Vec2{0, 1}, "Headshot!");
        if (pd->slowMo) lm->StartSlowMo(1, 0.5f);
      }
      BreakPart();
    }
    // A bullet in a dead figure still sprays and screams, but does not run the death again.
    if (rd->IsAlive()) rd->SetIsAlive(false);
    SoundManager::Instance()->PlayScream();
  }

  // Bullet contacts get here too. With forceBounce at 0.2, a relative speed of 5.2 gives 27.04 *
  // 0.2 = 5.4: enough for particles and a flash, not for a death.
  hitForce = contact.relativeVelocity.SqrMagnitude();
  const float s = hitForce * forceBounce;
  if (s > 2 && !attack && pd->blood)
    ParticleEffect(rd->_hitParticle, engine::Vec3{P.x, P.y, -1}, engine::TemplateRotation(rd->_hitParticle));
  if (s > 5 && Tagged(*other, {"Obstacle", "Ground"})) StartSequence("Redness", Redness());
  if (Tagged(*other, {"Obstacle", "Box"}) && rd->IsAlive()) {
    const engine::PhysicsBody* ob = contact.otherBody.get();
    // The sign of the spin does not matter, and a fast spin kills however weak the contact is. The
    // ground has no such rule.
    const bool turning = ob && std::fabs(ob->angularVelocity()) > 30;
    if (s > 6 || turning) Kill(P);
  }
  if (s > 6 && other->CompareTag("Ground") && rd->IsAlive()) Kill(P);
}

// Expects a figure that exists and is alive; it tests neither, so callers do both first.
void Body::Kill(engine::Vec2 point) {
  Ragdoll* rd = pRagDoll.get();
  if (PlayerData::Instance()->blood)
    ParticleEffect(rd->_hitParticle, engine::Vec3{point.x, point.y, 0}, transform().rotation());
  rd->SetIsAlive(false);
  rd->OnPhysics();
  SoundManager::Instance()->PlayScream();
}

void Body::OnParticleHit(engine::Object& other) {
  if (!other.CompareTag("Fire") || burning) return;
  // Set before scheduling, so the many particles of one fire schedule a single BreakPart.
  burning = true;
  if (sprite) sprite->color = engine::Color{0.9f, 0.6f, 0.3f, 1};
  Invoke("BreakPart", 2);
}

void Body::BreakPart() {
  // Parts below a torn one are marked detached as well, so a later BreakPart on the hand of a
  // torn-off arm stops here and the hand stays on.
  if (detached) return;
  for (const engine::Ref<Body>& c : children)
    if (c) c->detached = true;
  detached = true;
  if (engine::HingeJoint* h = hJoint.get()) {
    h->SetConnectedBody(nullptr);
    h->SetUseLimits(false);
    h->SetEnabled(false);
  }
  if (engine::FixedJoint* f = fJoint.get()) f->SetEnabled(false);
  if (engine::PhysicsBody* b = body.get()) {
    // Replaces the mass OnStart derived from the scale. The velocity set next replaces the old
    // one: moving right gives ((1, 0) + (0, 1)) * 8 = (8, 8), while falling straight down cancels
    // to zero.
    b->SetMass(2);
    // A kick biased upwards; a part at rest goes straight up.
    b->SetVelocity((b->velocity().Normalized() + engine::Vec2{0, 1}) * 8);
  }
  // The parts below stay on this one: a torn-off arm keeps its hand.
  transform().SetParent(nullptr, true);
}

void Body::DisableArmsGrab() {
  Ragdoll* rd = pRagDoll.get();
  if (!rd) return;
  if (rd->stickArmLeft) rd->stickArmLeft->SetEnabled(false);
  if (rd->stickArmRight) rd->stickArmRight->SetEnabled(false);
}

// The argument goes straight to SetActive: true brings the bones in, false takes them out. Either
// way they are first made fully transparent, so an activated bone stays unseen until boneAlpha
// raises it.
void Body::HideBones(bool off) {
  for (const engine::Ref<engine::Object>& bone : bones) {
    if (!bone) continue;
    if (auto* d = bone->GetComponent<engine::SpriteDrawer>()) d->color = engine::Color{0, 0, 0, 0};
    bone->SetActive(off);
  }
}

// A full flash waits 28 times, 1 + 14 in the rise and 13 in the fall, so it lasts about 1.4 s.
engine::Sequence Body::Redness() {
  // Every step of the flash is 0.05 s of game time; f is single precision on purpose:
  // after 14 additions of 0.025 it is 0.35000005, so each half runs 14 times.
  const engine::Color C = sprite ? sprite->color : engine::Color{};
  // C was read from the sprite just above and is put back at the end; a second flash running
  // alongside would take a reddened colour for the resting one.
  if (attack) co_return;
  attack = true;
  HideBones(true);
  if (burning) co_return;  // a burning part stays orange; attack stays set for good

  auto tint = [this, C](float red) {
    if (sprite) sprite->color = engine::Color{red, C.g, C.b, 1};
  };
  auto boneAlpha = [this](float alpha) {
    for (const engine::Ref<engine::Object>& bone : bones)
      if (bone)
        if (auto* d = bone->GetComponent<engine::SpriteDrawer>())
          d->color = engine::Color{1, 1, 1, alpha};
  };
  const engine::WaitSeconds wait{0.05f};

  float f = 0;
  tint(0.3f);
  co_await wait;
  for (;;) {  // rise
    // Over the 14 passes the bones go from alpha 0 to 0.975; the fall then takes them from 1 to
    // 0.025.
    boneAlpha(3 * f);
    f = f + 0.025f;
    if (f < 0.35f) {
      tint(f + 0.3f);
      co_await wait;
      continue;
    }
    f = 0;
    tint(0.6f);
    co_await wait;
    break;
  }
  for (;;) {  // fall
    boneAlpha(1 - 3 * f);
    f = f + 0.025f;
    if (f < 0.35f) {
      tint(0.6f - f);
      co_await wait;
      continue;
    }
    if (sprite) sprite->color = C;
    attack = false;
    co_return;
  }
}

// When a blast reaches several parts, each shows its own effect, but the first one kills the
// figure and the others find it dead.
void Body::OnBlast() {
  Ragdoll* rd = pRagDoll.get();
  if (!rd) return;
  const engine::Vec2 p = body ? body->position() : transform().position().xy();
  if (PlayerData::Instance()->blood)
    ParticleEffect(rd->_hitParticle, engine::Vec3{p.x, p.y, 0}, transform().rotation());
  if (rd->IsAlive()) {
    rd->SetIsAlive(false);
    rd->OnPhysics();
    SoundManager::Instance()->PlayScream();
  }
}

}  // namespace game
