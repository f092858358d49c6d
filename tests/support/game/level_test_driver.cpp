/*
 * Adds up frame time and checks it against two sorted lists of times, where shotsFired and kills
 * double as the index of the next entry.
 */
#include "support/game/level_test_driver.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "game/base/level_state.hpp"
#include "game/ragdoll/ragdoll.hpp"

namespace game {

RICO_REGISTER(LevelTestDriver)

void LevelTestDriver::OnStart() {
  std::sort(shotTimes.begin(), shotTimes.end());
  std::sort(killTimes.begin(), killTimes.end());
}

void LevelTestDriver::OnUpdate() {
  elapsed_ += engine::Time::deltaTime();
  auto due = [&](const std::vector<float>& times, int done) {
    return done < static_cast<int>(times.size()) && times[static_cast<size_t>(done)] <= elapsed_;
  };
  if (due(shotTimes, shotsFired)) {
    ++shotsFired;
    if (LevelState* lm = LevelState::Instance()) lm->SetCurAmmo(lm->CurAmmo() - 1);
  }
  // Several kills may fall due in one frame. An entry is used up even when no living enemy is
  // found, so the loop ends.
  while (due(killTimes, kills)) {
    ++kills;
    for (Ragdoll* r : engine::FindAll<Ragdoll>()) {
      if (r->IsAlive() && r->gameObject().CompareTag("Enemy")) {
        r->SetIsAlive(false);
        break;
      }
    }
  }
}

}  // namespace game
