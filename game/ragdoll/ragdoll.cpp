/*
 * Prepares a figure when it is created and carries it from its held or limp pose to its death.
 * OnCreate applies the pose, collects the parts, links each Body back to this ragdoll and records
 * the head and hand grips that later calls rely on. Pose changes and IgnoreAmmo search under the
 * root at each call, so they miss a part that was torn off, while stickParts goes on listing it.
 * Death enters through SetIsAlive(false) and ends in OnDead. countedAsEnemy_ ties the figure to
 * the level's count of living enemies and is cleared before that count is lowered.
 */
#include "game/ragdoll/ragdoll.hpp"

#include "engine/anim/clip_animation.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "game/base/level_state.hpp"
#include "game/ragdoll/body.hpp"

namespace game {

RICO_REGISTER(Ragdoll)

void Ragdoll::Describe(engine::TypeBuilder<Ragdoll>& t) {
  t.Field("bodyColor", &Ragdoll::bodyColor)
      .Field("_blood", &Ragdoll::_blood)
      .Field("_hitParticle", &Ragdoll::_hitParticle)
      .Field("hitSound", &Ragdoll::hitSound)
      .Field("stickArmLeft", &Ragdoll::stickArmLeft)
      .Field("stickArmRight", &Ragdoll::stickArmRight)
      .Field("stickHead", &Ragdoll::stickHead)
      .Field("offKinematic", &Ragdoll::offKinematic)
      .Field("hanging", &Ragdoll::hanging)
      .Field("isClinging", &Ragdoll::isClinging)
      .Field("isAlive", &Ragdoll::isAlive)
      .Field("stickParts", &Ragdoll::stickParts)
      .Field("canCling", &Ragdoll::canCling)
      .Field("dependentObjects", &Ragdoll::dependentObjects)
      .Field("gun", &Ragdoll::gun)
      .Field("audioComponent", &Ragdoll::audioComponent)
      .Op("OnPhysics", &Ragdoll::OnPhysics)
      .Op("OnKinematic", &Ragdoll::OnKinematic)
      .Op("OffAnimation", &Ragdoll::OffAnimation)
      .Op("OffDependent", &Ragdoll::OffDependent)
      .Op("DropGun", &Ragdoll::DropGun)
      .Op("SetBulletCollision", &Ragdoll::SetBulletCollision)
      .Op("PlayHitSound", &Ragdoll::PlayHitSound);
}

// The definition can stay out of the header because its callers, OnPhysics and OnKinematic, are
// both in this file.
template <class F>
void Ragdoll::ForEachActive(F&& f) {
  for (engine::PhysicsBody* b : gameObject().GetComponentsInChildren<engine::PhysicsBody>()) f(*b);
}

void Ragdoll::OnCreate() {
  audioComponent = gameObject().GetComponent<engine::AudioSource>();
  if (offKinematic) {
    OnPhysics();
  } else {
    OnKinematic();
  }
  // Overrides a stored false, so a figure always begins alive.
  isAlive = true;

  stickParts.clear();
  for (Body* part : gameObject().GetComponentsInChildren<Body>()) stickParts.emplace_back(part);

  // Parts drawn behind (the far-side limbs) are a shade lighter, so the figure reads
  // as having depth. No clamping: a light bodyColor simply saturates when drawn.
  const engine::Color lighter{bodyColor.r + 0.15f, bodyColor.g + 0.15f, bodyColor.b + 0.15f,
                              bodyColor.a};
  for (const engine::Ref<Body>& ref : stickParts) {
    Body* part = ref.get();
    engine::Object& o = part->gameObject();
    // Sorting orders from -1 upwards count as front; -2 and below get the lighter shade, which for
    // a black figure is a grey of 0.15.
    if (auto* drawer = o.GetComponent<engine::SpriteDrawer>())
      drawer->color = drawer->sortingOrder >= -1 ? bodyColor : lighter;
    // Body::OnStart reads the figure's scale through this link to set the part's mass, and without
    // it the part's contacts and blasts do nothing.
    part->pRagDoll = this;
    if (part->bodyType == BodyTypes::Head) stickHead = &o;
    if (part->bodyType == BodyTypes::RightHand || part->bodyType == BodyTypes::LeftHand) {
      // The hand's limits were authored for an unturned hand; follow its own turn.
      const engine::Vec3 e = o.transform().localEulerAngles();
      // Picks the direction of the shift; the width of the range stays the same. For limits -10 to
      // 10 and e.z = 30, an x angle of exactly 0 gives 20 to 40, and any other x angle gives -40
      // to -20.
      const float s = e.x == 0 ? -1.0f : 1.0f;
      if (auto* hinge = o.GetComponent<engine::HingeJoint>()) {
        engine::JointAngleLimits l = hinge->limits();
        l.min = l.min - s * e.z;
        l.max = l.max - s * e.z;
        hinge->SetLimits(l);
      }
      if (part->bodyType == BodyTypes::LeftHand) {
        // Stays null when the hand has no FixedJoint, so users of either grip test it first.
        stickArmLeft = o.GetComponent<engine::FixedJoint>();
      } else {
        stickArmRight = o.GetComponent<engine::FixedJoint>();
      }
    }
  }

  // An enemy that appears once the level has counted (a spawner's, a cannon's) must be
  // killed too; before then the level's own count finds it.
  if (gameObject().CompareTag("Enemy"))
    if (LevelState* lm = LevelState::Instance(); lm && lm->EnemiesCounted()) {
      countedAsEnemy_ = true;
      lm->EnemyAppeared();
    }
}

void Ragdoll::OnRemoving() {
  // OnDead has already cleared the flag of a counted enemy that died, so removing its remains does
  // not lower the count a second time.
  if (!countedAsEnemy_ || !isAlive) return;
  countedAsEnemy_ = false;
  if (LevelState* lm = LevelState::Instance()) lm->SetEnemiesAlive(lm->EnemiesAlive() - 1);
}

// The field is written before OnDead runs, so whatever the death sets off already sees a dead
// figure. Writing true just sets the field: it does not undo a death or count the enemy again.
void Ragdoll::SetIsAlive(bool alive) {
  isAlive = alive;
  if (!alive) OnDead();
}

// Repeated calls write the same values, so each bullet hit may call it again. Shapes count only
// when they sit on an object that has a PhysicsBody.
void Ragdoll::OnPhysics() {
  ForEachActive([](engine::PhysicsBody& b) {
    b.SetKinematic(false);
    b.SetConstraints(engine::Constraints::None);
    for (engine::Shape* s : b.gameObject().GetComponents<engine::Shape>()) s->SetTrigger(false);
  });
}

// Leaves the shapes' trigger flags alone, so it does not fully reverse OnPhysics.
void Ragdoll::OnKinematic() {
  const bool enemy = gameObject().CompareTag("Enemy");
  const bool player = gameObject().CompareTag("Player");
  if (!enemy && !player) return;  // bystanders keep the physics their scene gave them
  ForEachActive([&](engine::PhysicsBody& b) {
    if (enemy) {
      b.SetKinematic(false);
      b.SetConstraints(engine::Constraints::FreezeRotation);
    } else {
      b.SetKinematic(true);
    }
  });
}

// Covers the shapes under the root at this moment; a part torn off earlier is not paired and can
// still be struck by the same bullet.
void Ragdoll::IgnoreAmmo(engine::Shape& ammoCollider) {
  for (engine::Shape* s : gameObject().GetComponentsInChildren<engine::Shape>())
    engine::Physics::IgnoreCollision(*s, ammoCollider);
}

void Ragdoll::OffAnimation() {
  // Just the direct parent is looked at; a clip on the root itself or higher up keeps running.
  engine::Transform* parent = transform().parent();
  if (!parent) return;
  if (auto* anim = parent->gameObject().GetComponent<engine::ClipAnimation>()) {
    anim->Stop();
    anim->SetEnabled(false);
  }
}

void Ragdoll::OffDependent() {
  for (const engine::Ref<engine::Object>& o : dependentObjects)
    if (o) o->SetActive(false);
}

// Each component is looked up and tested separately, so a gun may lack any of them. The gun
// reference is kept, and a second death goes through the same steps again.
void Ragdoll::DropGun() {
  engine::Object* g = gun.get();
  if (!g) return;
  if (auto* b = g->GetComponent<engine::PhysicsBody>()) {
    b->SetKinematic(false);
  } else {
    engine::LogWarning(gameObject().Path() + ": gun " + g->Path() +
                       " has no PhysicsBody; it is let go but cannot fall");
  }
  if (auto* grip = g->GetComponent<engine::FixedJoint>()) {
    grip->SetConnectedBody(nullptr);
    grip->SetEnabled(false);
  }
  // A held cannon fires no more; reached by name, it is a level object of its own.
  if (engine::Component* cannon = g->GetComponentByTypeName("Cannon")) cannon->SetEnabled(false);
  if (auto* anim = g->GetComponent<engine::ClipAnimation>()) anim->Stop();
}

void Ragdoll::LetGoHands() {
  if (engine::FixedJoint* j = stickArmLeft.get()) j->SetEnabled(false);
  if (engine::FixedJoint* j = stickArmRight.get()) j->SetEnabled(false);
}

// Null when no head was found at creation. BreakPart does not clear stickHead, so a torn-off head
// is still the one returned.
engine::PhysicsBody* Ragdoll::LaunchBody() {
  engine::Object* head = stickHead.get();
  return head ? head->GetComponent<engine::PhysicsBody>() : nullptr;
}

void Ragdoll::OnDead() {
  // These three steps come before the count test because they apply to bystanders and uncounted
  // figures too.
  OffAnimation();
  OffDependent();
  DropGun();
  // Only a counted enemy lowers the count, and only once: a bystander's death must not
  // win a level with an enemy still standing.
  if (!countedAsEnemy_) return;
  // Cleared first, so anything SetEnemiesAlive sets off finds this figure no longer counted.
  countedAsEnemy_ = false;
  if (LevelState* lm = LevelState::Instance()) lm->SetEnemiesAlive(lm->EnemiesAlive() - 1);
}

void Ragdoll::SetBulletCollision(bool collisionState) {
  const char* name = collisionState ? "Dead" : "Enemy";
  const int layer = engine::Layers::NameToLayer(name);
  // An unknown layer name leaves every part on the layer it had.
  if (layer < 0) {
    engine::LogError(gameObject().Path() + ": SetBulletCollision needs the layer \"" +
                     std::string(name) + "\" in the project settings");
    return;
  }
  // Goes through stickParts rather than the hierarchy, so torn-off parts that still exist change
  // layer as well.
  for (const engine::Ref<Body>& part : stickParts)
    if (part) part->gameObject().SetLayer(layer);
}

void Ragdoll::PlayHitSound() {
  // Without this test an empty list would still be indexed below.
  if (hitSound.empty() || !audioComponent) return;
  // Any clip of the list may sound, the last one too.
  const int i = engine::Random::Range(0, static_cast<int>(hitSound.size()));
  engine::AudioSource& src = *audioComponent;
  src.clip = hitSound[static_cast<size_t>(i)];
  src.loop = false;
  LevelState* lm = LevelState::Instance();
  // Slow motion needs a level that reports it; with no LevelState the pitch is 1.25.
  src.pitch = lm && lm->slowMo ? 0.5f : 1.25f;
  // A sound still playing is not started over, so rapid hits do not restart it each time.
  if (!src.isPlaying()) src.Play();
}

}  // namespace game
