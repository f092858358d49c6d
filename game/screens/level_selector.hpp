#pragma once
// The level selection grid: one button per level of the catalogue, four to a row, with
// its lock and stars, and the stars earned out of the stars possible. The grid's own
// rectangle is sized to hold every row; the grid layout on the same object places the
// buttons.

#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/ui_text.hpp"

namespace game {

class LevelSelector : public engine::Behaviour {
  RICO_COMPONENT(LevelSelector, engine::Behaviour)
 public:
  engine::Template buttonTemplate;  // carries a LvlButton and a text for the number
  engine::Ref<engine::UiText> starsText;
  engine::Ref<engine::GridLayout> layout;
  std::vector<engine::Ref<engine::Object>> lvlButton;  // index = level index

  void OnStart() override;
  void OnUpdate() override;
  // Back to the main menu.
  void OnCloseClick();

  // The rows the grid is sized for: one more than whole rows of four, so a count that
  // is a multiple of four leaves an empty row at the end.
  static int Rows(int levels) { return levels / 4 + 1; }

  static void Describe(engine::TypeBuilder<LevelSelector>& t) {
    t.Field("buttonTemplate", &LevelSelector::buttonTemplate)
        .Field("starsText", &LevelSelector::starsText)
        .Field("layout", &LevelSelector::layout)
        .Field("lvlButton", &LevelSelector::lvlButton)
        .Op("OnCloseClick", &LevelSelector::OnCloseClick);
  }

 private:
  void BuildGrid();
};

}  // namespace game
