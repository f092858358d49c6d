/*
 * Adds up frame time and plays the steps that are due in list order: a step waits for those before
 * it, and one that fails is not tried again.
 */
#include "support/game/pointer_script.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "game/level/scripted_finger.hpp"

namespace game {

RICO_REGISTER(PointerScript)

void PointerScript::OnUpdate() {
  elapsed_ += engine::Time::deltaTime();
  while (done < static_cast<int>(steps.size()) && steps[static_cast<size_t>(done)].time <= elapsed_) {
    const PointerStep& s = steps[static_cast<size_t>(done++)];
    if (!ScriptedFinger::Touch(s.point, s.down))
      engine::LogWarning(gameObject().Path() + ": PointerScript finds no main camera; step skipped");
  }
}

}  // namespace game
