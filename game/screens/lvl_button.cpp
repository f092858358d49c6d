/*
 * Shows a level's lock and stars on its button and passes a pressed level to the level scene
 * through PlayerData::curLevel.
 */
#include "game/screens/lvl_button.hpp"

#include "engine/core/runtime.hpp"
#include "game/progress/player_data.hpp"

namespace game {

RICO_REGISTER(LvlButton)

void LvlButton::LoadLevel() {
  PlayerData* pd = PlayerData::Instance();
  pd->StartUp();
  // An index outside the record's list is treated like a closed level.
  if (levelIndex < 0 || levelIndex >= static_cast<int32_t>(pd->levelsOpen.size())) return;
  if (!pd->levelsOpen[levelIndex]) return;
  pd->curLevel = levelIndex;
  engine::SceneManager::LoadScene("LevelScene");
}

void LvlButton::SetLocked(bool locked) {
  if (lockedPanel) lockedPanel->gameObject().SetActive(locked);
}

void LvlButton::SetStars(int32_t count) {
  // With a count of 2, images 0 and 1 show and image 2 hides.
  for (size_t i = 0; i < starImages.size(); ++i)
    if (starImages[i]) starImages[i]->gameObject().SetActive(static_cast<int32_t>(i) < count);
}

}  // namespace game
