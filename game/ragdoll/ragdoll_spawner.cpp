/*
 * Creates a figure at a spawn point, ties its hand grips to anchorBody and later releases it.
 * hasStick marks the spawner as occupied: SpawnRagdoll returns early while it is set, and
 * DeleteRagdoll clears it. Alongside this runs the clinging permission of hanging bystanders,
 * which a release grants and a spawn withdraws half a second later through ForbidClinging.
 */
#include "game/ragdoll/ragdoll_spawner.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/fixed_joint.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/ragdoll/ragdoll.hpp"

namespace game {

RICO_REGISTER(RagdollSpawner)

void RagdollSpawner::Describe(engine::TypeBuilder<RagdollSpawner>& t) {
  // Invoke in SpawnRagdoll refers to "ForbidClinging" by this name, so the two spellings must
  // match.
  t.Field("ragdollTemplate", &RagdollSpawner::ragdollTemplate)
      .Field("autoSpawn", &RagdollSpawner::autoSpawn)
      .Field("anchorBody", &RagdollSpawner::anchorBody)
      .Field("spawnPos", &RagdollSpawner::spawnPos)
      .Field("hasStick", &RagdollSpawner::hasStick)
      .Field("ragdoll", &RagdollSpawner::ragdoll)
      .Field("stickmen", &RagdollSpawner::stickmen)
      .Op("SpawnRagdoll", &RagdollSpawner::SpawnRagdoll)
      .Op("DeleteRagdoll", &RagdollSpawner::DeleteRagdoll)
      .Op("ForbidClinging", &RagdollSpawner::ForbidClinging);
}

// Rebuilds the list from a walk over all objects, so its cost grows with the scene. Destroyed
// objects and inactive or disabled ragdolls are left out.
void RagdollSpawner::CollectStickmen() {
  stickmen.clear();
  for (engine::Object* o : engine::Runtime::Current().AllObjects(false))
    if (!o->IsDestroyed())
      if (Ragdoll* r = o->GetComponent<Ragdoll>(); r && r->IsActiveAndEnabled()) stickmen.emplace_back(r);
}

void RagdollSpawner::SetBystandersCling(bool can) {
  // Collected anew at each call, so bystanders that appeared since the last one are included.
  CollectStickmen();
  for (const engine::Ref<Ragdoll>& ref : stickmen)
    if (Ragdoll* r = ref.get(); r && r->hanging && r->gameObject().CompareTag("NPC")) r->canCling = can;
}

void RagdollSpawner::OnStart() {
  CollectStickmen();
  if (transform().childCount() > 0) {
    // Replaces any spawnPos stored in the scene.
    spawnPos = &transform().GetChild(0)->gameObject();
  } else {
    engine::LogWarning(gameObject().Path() + ": RagdollSpawner has no child spawn point; figures hang at the spawner");
    spawnPos = &gameObject();
  }
  // Comes last because SpawnRagdoll needs the spawn point chosen above.
  if (autoSpawn) SpawnRagdoll();
}

void RagdollSpawner::SpawnRagdoll() {
  // A held figure that was removed holds nothing: the spawner is empty again.
  if (hasStick && (!ragdoll || ragdoll->IsDestroyed())) hasStick = false;
  if (hasStick) return;
  if (!ragdollTemplate) {
    engine::LogWarning(gameObject().Path() + ": RagdollSpawner has no ragdollTemplate; nothing spawns");
    return;
  }
  engine::Object* at = spawnPos.get();
  // Covers a call made before OnStart has run, or a spawn point that has since gone.
  if (!at) at = &gameObject();
  engine::Object* copy =
      engine::Instantiate(ragdollTemplate, at->transform().position(), at->transform().rotation());
  if (!copy) return;
  Ragdoll* r = copy->GetComponent<Ragdoll>();
  if (!r) {
    engine::LogWarning(gameObject().Path() + ": RagdollSpawner's template " + ragdollTemplate.name() +
                       " has no Ragdoll at its root; nothing spawns");
    // The unusable copy goes at once and hasStick is still false, so a later call tries again.
    engine::Runtime::Current().DestroyImmediate(copy);
    return;
  }
  Invoke("ForbidClinging", 0.5f);
  ragdoll = copy;
  copy->transform().SetParent(&at->transform(), true);
  r->isClinging = true;
  // Keeps the new figure out of SetBystandersCling, which picks hanging ones.
  r->hanging = false;
  // The held pose would keep the parts kinematic or their rotation frozen; the figure must be limp
  // to hang from its hands.
  r->OnPhysics();
  engine::PhysicsBody* anchor = anchorBody.get();
  if (!anchor)
    engine::LogWarning(gameObject().Path() + ": RagdollSpawner has no anchorBody; the figure holds on to nothing");
  for (engine::FixedJoint* grip : {r->stickArmLeft.get(), r->stickArmRight.get()}) {
    // A missing grip is skipped rather than ending the spawn, so a figure with one usable hand
    // hangs by that one.
    if (!grip) {
      engine::LogWarning(copy->Path() + ": a hand has no grip; it cannot hold on");
      continue;
    }
    if (!anchor) continue;
    // Connected before it is enabled, so the grip does not start working with its former
    // connection.
    grip->SetConnectedBody(anchor);
    // A template may keep its grips off until it is hung.
    grip->SetEnabled(true);
  }
  // Set even when no hand could be attached: the spawner stays occupied until the figure is
  // released or removed.
  hasStick = true;
}

void RagdollSpawner::DeleteRagdoll() {
  engine::Object* o = ragdoll.get();
  // Nothing spawned, or the figure is gone: nothing to let go.
  if (!o || o->IsDestroyed()) return;
  o->transform().SetParent(nullptr, true);
  if (Ragdoll* r = o->GetComponent<Ragdoll>()) r->isClinging = false;
  // The ragdoll reference is kept, but the spawner is free to create another figure.
  hasStick = false;
  SetBystandersCling(true);
}

void RagdollSpawner::ForbidClinging() { SetBystandersCling(false); }

}  // namespace game
