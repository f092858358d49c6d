/*
 * Hands its whole object to engine::Destroy at start, delayed by popupTime.
 */
#include "game/ui/popup.hpp"

#include "engine/core/runtime.hpp"

namespace game {

RICO_REGISTER(Popup)

void Popup::OnStart() {
  engine::Destroy(&gameObject(), popupTime);
}

}  // namespace game
