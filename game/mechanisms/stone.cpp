/*
 * Pushes a physics body with an impulse, either from a start-up sequence that polls the level
 * state every 0.1 s or through a direct call to Activate.
 */
#include "game/mechanisms/stone.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "game/base/level_state.hpp"

namespace game {

RICO_REGISTER(Stone)

void Stone::OnCreate() { body = gameObject().GetComponent<engine::PhysicsBody>(); }

void Stone::OnStart() { StartSequence("AutoStart", AutoStart()); }

void Stone::Activate() {
  activated = true;
  engine::PhysicsBody* b = body.get();
  if (!b) {
    if (!warned_) engine::LogWarning(gameObject().Path() + ": Stone has no PhysicsBody; it cannot be launched");
    warned_ = true;
    return;
  }
  // Scaled by the mass: every stone gains the same speed.
  b->AddImpulse(transform().right().xy() * b->mass() * force);
}

engine::Sequence Stone::AutoStart() {
  if (!selfActive || activated) co_return;
  if (!LevelState::Instance()) {
    Activate();
    co_return;
  }
  for (;;) {
    // Fetched anew at each pass, because the level state may be gone after a wait; the stone then
    // launches without it.
    LevelState* level = LevelState::Instance();
    if (!level || level->Active()) {
      Activate();
      co_return;
    }
    co_await engine::WaitSeconds{0.1};
  }
}

}  // namespace game
