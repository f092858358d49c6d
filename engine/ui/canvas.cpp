#include "engine/ui/canvas.hpp"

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
  return std::exp2(Lerp(lw, lh, Clamp01(matchWidthOrHeight)));
}

float Canvas::scaleFactor() const { return ScaleFactor(Input::screenWidth(), Input::screenHeight()); }

Vec2 Canvas::size() const {
  float s = scaleFactor();
  return {Input::screenWidth() / s, Input::screenHeight() / s};
}

void Canvas::Place(int screenW, int screenH) {
  float s = ScaleFactor(screenW, screenH);
  Transform& t = transform();
  Vec3 pos{screenW * 0.5f, screenH * 0.5f, 0};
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
  if (!nested) Place(Input::screenWidth(), Input::screenHeight());
  Runtime::Current().GetSystem<UiSystem>().Add(this);
}

void Canvas::OnDisable() {
  if (auto* ui = Runtime::Current().FindSystem<UiSystem>()) ui->Remove(this);
}

}  // namespace engine
