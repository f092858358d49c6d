#include "game/view/view_fill.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

namespace game {

RICO_REGISTER(ViewFill)

ViewFill::Box ViewFill::Grown(const Box& designed, const Box& view, bool up, bool down, bool sides, float margin) {
  const float m = std::max(0.0f, margin);
  Box b = designed;
  if (sides) {
    b.x0 = std::min(b.x0, view.x0 - m);
    b.x1 = std::max(b.x1, view.x1 + m);
  }
  if (down) b.y0 = std::min(b.y0, view.y0 - m);
  if (up) b.y1 = std::max(b.y1, view.y1 + m);
  return b;
}

void ViewFill::OnStart() {
  sprite_ = gameObject().GetComponent<engine::SpriteDrawer>();
  if (!sprite_) {
    engine::LogWarning(gameObject().Path() + ": ViewFill has no SpriteDrawer to stretch");
    return;
  }
  const engine::Vec2 size = sprite_->DrawnSize(), pivot = sprite_->pivot;
  designed_ = {-pivot.x * size.x, -pivot.y * size.y, (1 - pivot.x) * size.x, (1 - pivot.y) * size.y};
  designedSize_ = size;
  designedPivot_ = pivot;
}

void ViewFill::Fill() {
  engine::SpriteDrawer* sprite = sprite_.get();
  if (!sprite) return;
  engine::Camera* cam = viewCamera ? viewCamera.get() : engine::Camera::main();
  if (!cam) {
    if (!warned_) engine::LogWarning(gameObject().Path() + ": ViewFill has no camera to fill");
    warned_ = true;
    return;
  }
  if (cam->pixelWidth() <= 0 || cam->pixelHeight() <= 0) return;  // no screen yet
  engine::Transform& t = transform();
  const float depth = cam->WorldToCameraPoint(t.position()).z;
  if (!(depth > 0)) return;  // behind the camera: it cannot be seen, nothing to reach

  // The view's corners at the sprite's depth, in the sprite's own space.
  Box view{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (float vx : {0.0f, 1.0f})
    for (float vy : {0.0f, 1.0f}) {
      const engine::Vec3 p = t.InverseTransformPoint(cam->ViewportToWorldPoint({vx, vy, depth}));
      view.x0 = std::min(view.x0, p.x);
      view.y0 = std::min(view.y0, p.y);
      view.x1 = std::max(view.x1, p.x);
      view.y1 = std::max(view.y1, p.y);
    }
  if (!std::isfinite(view.x0) || !std::isfinite(view.y0) || !std::isfinite(view.x1) || !std::isfinite(view.y1))
    return;  // a flattened object has no inverse to measure in

  const Box g = Grown(designed_, view, up, down, sides, margin);
  if (g == designed_) {
    // Exactly as designed, not as recomputed: a covered screen draws what it always did.
    sprite->size = designedSize_;
    sprite->pivot = designedPivot_;
    return;
  }
  const engine::Vec2 size{g.x1 - g.x0, g.y1 - g.y0};
  if (!(size.x > 0 && size.y > 0)) return;
  sprite->size = size;
  sprite->pivot = {-g.x0 / size.x, -g.y0 / size.y};
}

}  // namespace game
