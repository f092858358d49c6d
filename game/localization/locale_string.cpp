/*
 * Fetches the key's word from the current LocalizationManager and writes it to the label; without
 * a manager or a text, nothing changes.
 */
#include "game/localization/locale_string.hpp"

#include "engine/core/object.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/localization/localization_manager.hpp"

namespace game {

void LocaleString::RefreshString() {
  auto* manager = LocalizationManager::Instance();
  auto* text = gameObject().GetComponentInChildren<engine::UiText>(true);
  if (!manager || !text) return;
  text->SetText(manager->GetWord(key));
}

RICO_REGISTER(LocaleString)

}  // namespace game
