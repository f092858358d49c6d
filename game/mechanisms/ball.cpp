/*
 * Turns three kinds of touch, by trigger, contact and particle, into one loss. Each handler first
 * asks Settled, then checks the other object's tag, and Wasted does the rest: it spawns the burst,
 * marks the level as lost through LevelState and destroys the ball.
 */
#include "game/mechanisms/ball.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/particles/particle_effect.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/shape.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/base/level_state.hpp"
#include "game/mechanisms/triggers.hpp"

namespace game {

RICO_REGISTER(Ball)

bool Ball::Settled() const {
  // Checked before the level, so a burst ball stays settled even where no LevelState exists.
  if (wasted_) return true;
  const LevelState* level = LevelState::Instance();
  return level && (level->Completed() || level->GameOver());
}

void Ball::OnTriggerBegin(engine::Shape& other) {
  if (Settled()) return;
  engine::Object* o = ToucherOf(other);
  if (o->CompareTag("LevelBounds") || o->CompareTag("Saw")) Wasted();
}

void Ball::OnContactBegin(const engine::Contact& contact) {
  if (Settled()) return;
  if (engine::Object* o = contact.otherObject.get(); o && o->CompareTag("Saw")) Wasted();
}

void Ball::OnParticleHit(engine::Object& other) {
  if (Settled()) return;
  if (other.CompareTag("Fire")) Wasted();
}

void Ball::Wasted() {
  // Set first, so that any further touch reported for this ball finds it settled and cannot burst
  // it twice.
  wasted_ = true;
  if (particlesTemplate) {
    if (engine::Object* burst =
            engine::Instantiate(particlesTemplate, transform().position(), transform().rotation())) {
      auto* fx = burst->GetComponentInChildren<engine::ParticleEffect>(true);
      auto* sprite = gameObject().GetComponent<engine::SpriteDrawer>();
      // The burst takes the ball's current sprite colour; without a sprite or an effect it keeps
      // the template's own.
      if (fx && sprite) fx->SetStartColor(sprite->GetColor());
    }
  } else {
    engine::LogWarning(gameObject().Path() + ": Ball bursts without its particlesTemplate");
  }
  if (LevelState* level = LevelState::Instance()) {
    level->SetGameOver(true);
    level->SetActive(false);
  }
  engine::Destroy(&gameObject());
}

}  // namespace game
