#include "game/sound/button_click_sound.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/ui_button.hpp"
#include "game/sound/sound_manager.hpp"

namespace game {

RICO_REGISTER(ButtonClickSound)

void ButtonClickSound::OnCreate() {
  if (hooked_) return;
  auto* button = gameObject().GetComponent<engine::UiButton>();
  if (!button) {
    engine::LogWarning(gameObject().Path() + ": ButtonClickSound has no UiButton beside it; it stays silent");
    return;
  }
  hooked_ = true;
  // The singleton of the moment: the scene's own copy may have given way to an older one.
  button->AddListener([] { SoundManager::Instance()->PlayClick(); });
}

}  // namespace game
