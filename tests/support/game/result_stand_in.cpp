/*
 * Picks the result text when shown: a missing LevelState counts as "fail", and an object without a
 * UiText is left alone.
 */
#include "support/game/result_stand_in.hpp"

#include "engine/core/object.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/base/level_state.hpp"

namespace game {

RICO_REGISTER(ResultStandIn)

void ResultStandIn::OnShow() {
  auto* text = gameObject().GetComponent<engine::UiText>();
  if (!text) return;
  LevelState* level = LevelState::Instance();
  text->SetText(level && level->Completed() ? "win" : "fail");
}

}  // namespace game
