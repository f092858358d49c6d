/*
 * Builds the grid once at start from the catalogue's level count and the player's record, then
 * pushes index, lock and stars into each LvlButton. From there the buttons work alone: a press
 * goes to LvlButton::LoadLevel, and the selector itself only watches for Escape. StartUp is called
 * on the record before its lists are read.
 */
#include "game/screens/level_selector.hpp"

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/base/game_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/screens/lvl_button.hpp"
#include "game/screens/scroll_view.hpp"

namespace game {

RICO_REGISTER(LevelSelector)

void LevelSelector::OnStart() {
  BuildGrid();
}

void LevelSelector::BuildGrid() {
  layout = gameObject().GetComponent<engine::GridLayout>();
  // Normal speed here, whatever time scale the scene before left behind.
  engine::Time::SetTimeScale(1);

  PlayerData* pd = PlayerData::Instance();
  pd->StartUp();
  const int n = GameManager::Instance()->LevelCount();

  if (layout) {
    if (auto* rect = gameObject().GetComponent<engine::UiRect>()) {
      // The height counts one spacing per row, the last included: 10 levels give 10 / 4 + 1 = 3
      // rows, so 3 cells, 3 spacings and both paddings.
      const int rows = Rows(n);
      rect->SetSizeWithCurrentAnchors(1, rows * layout->cellSize.y + rows * layout->spacing.y +
                                             layout->padding.top + layout->padding.bottom);
    }
  }

  if (!buttonTemplate && n > 0)
    engine::LogWarning(gameObject().Path() +
                       ": LevelSelector has no buttonTemplate; the grid stays empty");

  lvlButton.clear();
  for (int i = 0; i < n && buttonTemplate; ++i) {
    engine::Object* b = engine::Instantiate(buttonTemplate, &transform());
    // Stopping at the first failure, rather than skipping it, keeps each index in lvlButton equal
    // to its level index.
    if (!b) break;
    b->transform().SetLocalScale({1, 1, 1});
    lvlButton.emplace_back(b);

    if (auto* text = b->GetComponentInChildren<engine::UiText>())
      text->SetText(std::to_string(i + 1));
    auto* button = b->GetComponent<LvlButton>();
    if (!button) continue;
    button->levelIndex = i;
    // The record's lists may be shorter than the catalogue; a level past their end shows as locked
    // with no stars.
    const bool open = i < static_cast<int>(pd->levelsOpen.size()) && pd->levelsOpen[i];
    button->SetLocked(!open);
    button->SetStars(i < static_cast<int>(pd->levelsStars.size()) ? pd->levelsStars[i] : 0);
  }

  // A level gives at most three stars, so 10 levels are shown out of 30.
  if (starsText) starsText->SetText(std::to_string(pd->stars) + " / " + std::to_string(n * 3));

  // In a scrolling window the screen opens with the current level's row in view.
  if (auto* scroll = gameObject().GetComponentInParent<ScrollView>(); scroll && !lvlButton.empty())
    if (engine::Object* current = lvlButton[std::clamp<size_t>(pd->curLevel < 0 ? 0 : pd->curLevel, 0,
                                                                lvlButton.size() - 1)].get())
      scroll->Reveal(*current);
}

void LevelSelector::OnUpdate() {
  // Escape is the way back, as the close button is.
  if (engine::Input::GetKeyDown(engine::Key::Escape)) OnCloseClick();
}

void LevelSelector::OnCloseClick() {
  engine::SceneManager::LoadScene("MainMenu");
}

}  // namespace game
