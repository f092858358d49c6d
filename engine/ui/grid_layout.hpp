#pragma once
// Places the active children (those with a UiRect) of its object in a grid of equal
// cells, row by row from the upper left: `constraintCount` columns (0: as many as fit
// the width), `spacing` between cells, `padding` inside the parent's edges; the block
// of cells sits in the padded area by `childAlignment`.

#include "engine/core/reflect.hpp"
#include "engine/render/text_align.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

struct UiPadding {
  float left = 0, right = 0, top = 0, bottom = 0;
  static void Describe(RecordBuilder<UiPadding>& b) {
    b.Field("left", &UiPadding::left).Field("right", &UiPadding::right).Field("top", &UiPadding::top)
        .Field("bottom", &UiPadding::bottom);
  }
};

class GridLayout : public Behaviour {
  RICO_COMPONENT(GridLayout, Behaviour)
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  UiPadding padding;
  int constraintCount = 0;
  TextAlign childAlignment = TextAlign::UpperLeft;

  static void Describe(TypeBuilder<GridLayout>& t);

  // Columns for `count` cells in a parent of this width.
  int Columns(float width) const;
  // The lower-left corner of cell `index` of `count`, in the parent's rectangle.
  Vec2 CellCorner(int index, int count, const UiRect::Area& parent) const;
  // Sets anchors, size and position of the children's rectangles.
  void Arrange(const UiRect::Area& parent);

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace engine
