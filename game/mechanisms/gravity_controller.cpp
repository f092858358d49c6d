#include "game/mechanisms/gravity_controller.hpp"

#include <cmath>
#include <cstdio>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"

namespace game {

RICO_REGISTER(GravityController)

std::string GravityController::CountdownText(float seconds) {
  if (std::isnan(seconds) || seconds <= 0) return "0";
  if (std::isinf(seconds)) return "\u221e";
  // std::round takes halves away from zero; printf alone would round them to even.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", std::round(static_cast<double>(seconds)));
  return buf;
}

float GravityController::IndicatorAngle(engine::Vec2 g) {
  return std::atan2(g.y, g.x) * 57.29578f - 90;
}

void GravityController::OnEnable() {
  // Switched on again after a pause: the vector it was on holds once more.
  if (started_) Apply();
}

void GravityController::OnStart() {
  started_ = true;
  sound_ = gameObject().GetComponent<engine::AudioSource>();
  if (gravityVectors.empty()) {
    engine::LogWarning(gameObject().Path() + ": GravityController has no gravityVectors; it does nothing");
    return;
  }
  curVectorIndex = 0;
  Apply();
}

void GravityController::OnUpdate() {
  if (gravityVectors.empty()) return;
  timer += engine::Time::deltaTime();
  if (engine::WorldText* text = timerTextMesh.get()) {
    // 0.499 counts a started second as a whole one: 4.2 s left shows 5, 4 s shows 4.
    timerString = CountdownText(interval - timer + 0.499f);
    text->text = timerString;
  }
  if (timer > interval) {
    timer = 0;
    curVectorIndex += 1;
    if (curVectorIndex < 0 || curVectorIndex >= static_cast<int32_t>(gravityVectors.size())) curVectorIndex = 0;
    Apply();
    if (engine::AudioSource* s = sound_.get(); s && s->clip) s->Play();
  }
}

void GravityController::OnDisable() {
  if (!changedGravity_) return;
  changedGravity_ = false;
  engine::Physics::SetGravity(engine::Physics::configuredGravity());
}

void GravityController::Apply() {
  if (gravityVectors.empty()) return;
  if (curVectorIndex < 0 || curVectorIndex >= static_cast<int32_t>(gravityVectors.size())) curVectorIndex = 0;
  const engine::Vec2 g = gravityVectors[static_cast<size_t>(curVectorIndex)];
  if (!std::isfinite(g.x) || !std::isfinite(g.y)) {
    engine::LogWarning(gameObject().Path() + ": GravityController vector " + std::to_string(curVectorIndex) +
                       " is not a number; gravity stays as it is");
    return;
  }
  engine::Physics::SetGravity(g);
  changedGravity_ = true;
  // No direction to show for weightlessness: the arrow keeps its last one.
  if (g.x != 0 || g.y != 0) transform().SetRotation(engine::Quat::Euler(0, 0, IndicatorAngle(g)));
}

}  // namespace game
