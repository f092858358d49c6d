#include "game/scenery/outline.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

namespace game {

RICO_REGISTER(Outline)

void Outline::OnStart() {
  if (!line) line = gameObject().GetComponent<engine::LineDrawer>();
  if (!collider) collider = gameObject().GetComponent<engine::BoxShape>();
  Redraw();
}

void Outline::Redraw() {
  engine::LineDrawer* l = line.get();
  engine::BoxShape* box = collider.get();
  if (!l || !box) {
    if (!warned_)
      engine::LogWarning(gameObject().Path() + ": Outline needs a LineDrawer and a BoxShape; nothing drawn");
    warned_ = true;
    return;
  }
  const float r = box->edgeRadius();
  const float a = (box->size().x + r) / 2, b = (box->size().y + r) / 2;
  // The corners are the box's own coordinates, so the line must be drawn in them.
  l->useWorldSpace = false;
  l->SetPositions({{-a, b, 0}, {a, b, 0}, {a, -b, 0}, {-a, -b, 0}});
  l->startWidth = r;
}

}  // namespace game
