#pragma once
// One level's button in the level selection grid: its number, a lock over a closed
// level and the stars of its best rating. LevelSelector sets it up; a press of an open
// level makes it the current level and starts the level scene.

#include <cstdint>
#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/ui/ui_image.hpp"

namespace game {

class LvlButton : public engine::Behaviour {
  RICO_COMPONENT(LvlButton, engine::Behaviour)
 public:
  std::vector<engine::Ref<engine::UiImage>> starImages;  // in display order
  engine::Ref<engine::UiImage> lockedPanel;
  int32_t levelIndex = 0;

  // Bound to the button's press. A closed level's button does nothing. The choice is
  // not saved here; the next save by anyone stores it.
  void LoadLevel();

  // Shows the lock exactly while the level is closed.
  void SetLocked(bool locked);
  // Shows the first `count` star images and hides the rest.
  void SetStars(int32_t count);

  static void Describe(engine::TypeBuilder<LvlButton>& t) {
    t.Field("starImages", &LvlButton::starImages)
        .Field("lockedPanel", &LvlButton::lockedPanel)
        .Field("levelIndex", &LvlButton::levelIndex)
        .Op("LoadLevel", &LvlButton::LoadLevel);
  }
};

}  // namespace game
