#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/input.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

RICO_REGISTER(Canvas)

float Canvas::ScaleFactor(int screenW, int screenH) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenW <= 0 || screenH <= 0) return 1;
  // Blended in log space, so that a screen twice as wide and half as high at 0.5
  // keeps the scale of 1.
  float lw = std::log2(screenW / referenceResolution.x);
  float lh = std::log2(screenH / referenceResolution.y);
  const float s = std::exp2(Lerp(lw, lh, Clamp01(matchWidthOrHeight)));
  return fitWidthWhenNarrow ? std::min(s, screenW / referenceResolution.x) : s;
}

float Canvas::scaleFactor() const {
  const UiRect::Area box =
      Runtime::Current().GetSystem<UiSystem>().ScreenBox(*this, Input::screenWidth(), Input::screenHeight());
  return ScaleFactor(static_cast<int>(std::lround(box.width)), static_cast<int>(std::lround(box.height)));
}

Vec2 Canvas::size() const {
  const UiRect::Area box =
      Runtime::Current().GetSystem<UiSystem>().ScreenBox(*this, Input::screenWidth(), Input::screenHeight());
  float s = scaleFactor();
  return {box.width / s, box.height / s};
}

void Canvas::Place(int screenW, int screenH) {
  Place({0, 0}, {static_cast<float>(screenW), static_cast<float>(screenH)});
}

void Canvas::Place(Vec2 origin, Vec2 size) {
  float s = ScaleFactor(static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)));
  Transform& t = transform();
  Vec3 pos{origin.x + size.x * 0.5f, origin.y + size.y * 0.5f, 0};
  Vec3 scale{s, s, 1};
  // Written only when changed, so the children's placement stays untouched.
  if (t.position() != pos) t.SetPosition(pos);
  if (t.localScale() != scale) t.SetLocalScale(scale);
  if (t.rotation() != Quat{}) t.SetRotation(Quat{});
}

void Canvas::OnEnable() {
  // Placed at once, so that elements put at screen points before the first layout
  // land where they were put.
  bool nested = false;
  for (Transform* p = transform().parent(); p && !nested; p = p->parent()) nested = p->gameObject().GetComponent<Canvas>();
  UiSystem& ui = Runtime::Current().GetSystem<UiSystem>();
  if (!nested) {
    const UiRect::Area box = ui.ScreenBox(*this, Input::screenWidth(), Input::screenHeight());
    Place({box.x, box.y}, {box.width, box.height});
  }
  ui.Add(this);
}

void Canvas::OnDisable() {
  if (auto* ui = Runtime::Current().FindSystem<UiSystem>()) ui->Remove(this);
}

}  // namespace engine
