/*
 * Turns a parent's size and a cell count into grid positions and writes them into the children's
 * rectangles. Arrange asks CellCorner for each child's corner, and that asks Columns how wide the
 * grid is. UiSystem calls Arrange before it lays out the children, so their own Layout then
 * applies what was set here.
 */
#include "engine/ui/grid_layout.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_system.hpp"

namespace engine {

RICO_REGISTER(GridLayout)

void GridLayout::OnCreate() { Runtime::Current().GetSystem<UiSystem>().Add(this); }

void GridLayout::OnDestroy() {
  if (auto* ui = Runtime::Current().FindSystem<UiSystem>()) ui->Remove(this);
}

void GridLayout::Describe(TypeBuilder<GridLayout>& t) {
  t.Field("cellSize", &GridLayout::cellSize)
      .Field("spacing", &GridLayout::spacing)
      .Field("padding", &GridLayout::padding)
      .Field("constraintCount", &GridLayout::constraintCount)
      .Field("childAlignment", &GridLayout::childAlignment);
}

int GridLayout::Columns(float width) const {
  if (constraintCount > 0) return constraintCount;
  float inner = width - padding.left - padding.right;
  float step = cellSize.x + spacing.x;
  if (step <= 0) return 1;
  // n cells have n - 1 gaps, so one spacing is added before dividing: 320 inside, cells of 100 and
  // gaps of 10 give 330 / 110 = 3. The small addend keeps rounding error from losing a column on
  // an exact fit.
  return std::max(1, static_cast<int>(std::floor((inner + spacing.x) / step + 1e-4f)));
}

Vec2 GridLayout::CellCorner(int index, int count, const UiRect::Area& parent) const {
  int cols = Columns(parent.width);
  // With fewer children than columns, only the columns in use are aligned: two cells in a
  // five-column grid centre as a block of two.
  int usedCols = std::min(cols, std::max(count, 1));
  int rows = (std::max(count, 1) + cols - 1) / cols;
  float blockW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
  float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  float freeW = parent.width - padding.left - padding.right;
  float freeH = parent.height - padding.top - padding.bottom;
  int ha = HorizontalOf(childAlignment), va = VerticalOf(childAlignment);
  float left = padding.left + (freeW - blockW) * (ha * 0.5f);
  float top = padding.top + (freeH - blockH) * (va * 0.5f);
  int c = index % cols, r = index / cols;
  float x = parent.x + left + c * (cellSize.x + spacing.x);
  float yTop = parent.y + parent.height - top - r * (cellSize.y + spacing.y);
  return {x, yTop - cellSize.y};
}

void GridLayout::Arrange(const UiRect::Area& parent) {
  std::vector<UiRect*> cells;
  for (Transform* ch : transform().children()) {
    Object& o = ch->gameObject();
    // A skipped child takes no index, so later ones close up the gap.
    if (!o.activeSelf() || o.IsDestroyed()) continue;
    if (UiRect* r = o.GetComponent<UiRect>()) cells.push_back(r);
  }
  int n = static_cast<int>(cells.size());
  // Cells are placed from the parent's lower-left corner, so anchor them there.
  for (int i = 0; i < n; ++i) {
    UiRect* r = cells[i];
    Vec2 corner = CellCorner(i, n, parent);
    // Equal anchors leave no span, so sizeDelta is the whole cell size.
    r->anchorMin = r->anchorMax = {0, 0};
    r->sizeDelta = cellSize;
    Vec2 pivotPoint{corner.x + r->pivot.x * cellSize.x, corner.y + r->pivot.y * cellSize.y};
    r->SetAnchoredPosition(pivotPoint - Vec2{parent.x, parent.y});
  }
}

}  // namespace engine
