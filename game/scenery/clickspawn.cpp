/*
 * Drops a copy of the Brick template at the pointer on each press, with a random width, a mass to
 * match and a limited lifetime. A missing template or camera makes SpawnAtScreen return null.
 */
#include "game/scenery/clickspawn.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/instantiate.hpp"

namespace game {

RICO_REGISTER(Clickspawn)

void Clickspawn::OnUpdate() {
  if (engine::Input::GetPointerDown()) SpawnAtScreen(engine::Input::pointerPosition());
}

engine::Object* Clickspawn::SpawnAtScreen(engine::Vec2 screen) {
  if (!Brick) {
    // The flag limits this warning to one per component, however often the player presses.
    if (!warnedBrick_) engine::LogWarning(gameObject().Path() + ": Clickspawn has no Brick template; nothing dropped");
    warnedBrick_ = true;
    return nullptr;
  }
  engine::Camera* cam = engine::Camera::main();
  if (!cam) {
    if (!warnedCamera_) engine::LogWarning(gameObject().Path() + ": Clickspawn finds no main camera; nothing dropped");
    warnedCamera_ = true;
    return nullptr;
  }
  const engine::Vec3 at = cam->ScreenToWorldPoint({screen.x, screen.y, kDistance});
  engine::Object* copy = engine::Instantiate(Brick, at, engine::TemplateRotation(Brick));
  if (!copy) return nullptr;
  const float s = engine::Random::Range(1.0f, 2.0f);
  // A draw of s = 1.5 gives a scale of (0.6, 0.24, 0.4) and so a mass of 0.144 * kDensity.
  const engine::Vec3 scale = engine::Vec3{s, 0.6f, 1} * 0.4f;
  copy->transform().SetLocalScale(scale);
  if (auto* body = copy->GetComponent<engine::PhysicsBody>()) {
    body->SetMass(scale.x * scale.y * kDensity);
  } else if (!warnedBody_) {
    engine::LogWarning(gameObject().Path() + ": Clickspawn's Brick has no PhysicsBody; its mass is left alone");
    warnedBody_ = true;
  }
  // The copy is removed after kLifetime, so a caller must not hold the returned pointer beyond
  // that.
  engine::Destroy(copy, kLifetime);
  return copy;
}

}  // namespace game
