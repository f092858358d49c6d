/*
 * Activates the panel's object, raises it, then broadcasts OnShow, so receivers run with the panel
 * already active.
 */
#include "game/ui/ui_panel.hpp"

#include "engine/core/object.hpp"

namespace game {

RICO_REGISTER(UIPanel)

void UIPanel::Show() {
  gameObject().SetActive(true);
  transform().SetAsLastSibling();
  gameObject().BroadcastMessage("OnShow");
}

void UIPanel::Close() {
  gameObject().SetActive(false);
}

}  // namespace game
