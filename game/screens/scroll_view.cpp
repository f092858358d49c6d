/*
 * Holds one scroll offset, in canvas units from the content's top, and changes it once a frame in
 * the late update from reveal requests, drags and wheel turns. SetOffset then clamps it and Apply
 * places the content, so a content or window that changes size is brought back into range without
 * a call from outside. Pointer positions and corners are in screen units and are divided by
 * PixelsPerUnit before they reach the offset.
 */
#include "game/screens/scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_system.hpp"

namespace game {

RICO_REGISTER(ScrollView)

namespace {
engine::UiRect* OwnRect(const engine::Component& c) { return c.gameObject().GetComponent<engine::UiRect>(); }
// The content's height as last set, before a layout has shown it.
float Height(const engine::UiRect& r) {
  // With both vertical anchors equal, sizeDelta is the height itself; with stretched anchors it is
  // only a difference from the parent, so the laid-out rectangle is read.
  return r.anchorMin.y == r.anchorMax.y ? r.sizeDelta.y : r.rectSize().y;
}
}  // namespace

float ScrollView::MaxOffset() const {
  const engine::UiRect* view = OwnRect(*this);
  const engine::UiRect* c = content.get();
  if (!view || !c) return 0;
  return std::max(0.0f, Height(*c) - view->rectSize().y);
}

void ScrollView::SetOffset(float y) {
  // NaN would pass through clamp unchanged, so a value that is not finite goes to the top instead.
  offset_ = std::isfinite(y) ? std::clamp(y, 0.0f, MaxOffset()) : 0.0f;
  Apply();
}

void ScrollView::Reveal(engine::Object& item, float margin) {
  reveal_ = &item;
  revealMargin_ = margin;
}

bool ScrollView::Over(engine::Vec2 screen) const {
  const engine::UiRect* view = OwnRect(*this);
  if (!view) return false;
  engine::Vec3 c[4];
  view->GetWorldCorners(c);
  return screen.x >= c[0].x && screen.x <= c[2].x && screen.y >= c[0].y && screen.y <= c[2].y;
}

float ScrollView::PixelsPerUnit() const {
  const engine::UiRect* view = OwnRect(*this);
  if (!view || view->rectSize().y <= 0) return 1;
  engine::Vec3 c[4];
  view->GetWorldCorners(c);
  return std::max(1e-3f, (c[2].y - c[0].y) / view->rectSize().y);
}

void ScrollView::Apply() {
  engine::UiRect* c = content.get();
  const engine::UiRect* view = OwnRect(*this);
  if (!c || !view) return;
  // Hung from the window's top; a short content sits in the middle.
  const float spare = view->rectSize().y - Height(*c);
  c->anchorMin = {0.5f, 1};
  c->anchorMax = {0.5f, 1};
  c->pivot = {0.5f, 1};
  // A window of 600 and a content of 500 leave 100 spare, so the content hangs 50 below the top;
  // with nothing spare, a larger offset moves it up.
  c->SetAnchoredPosition({c->anchoredPosition().x, spare > 0 ? -spare * 0.5f : offset_});
}

void ScrollView::OnLateUpdate() {
  if (!content || !OwnRect(*this)) return;
  if (engine::Object* item = reveal_.get()) {
    reveal_.reset();
    // Placed now (a new grid is laid out only when drawn), then measured from the
    // content's top in canvas units.
    SetOffset(offset_);
    engine::Runtime::Current().GetSystem<engine::UiSystem>().Layout();
    if (const auto* r = item->GetComponent<engine::UiRect>()) {
      engine::Vec3 ic[4], cc[4];
      r->GetWorldCorners(ic);
      content->GetWorldCorners(cc);
      const float ppu = PixelsPerUnit();
      // For a window of 600 at offset 0, an item from 700 to 800 with margin 24 has its bottom at
      // 824, so the offset becomes 224.
      const float top = (cc[2].y - ic[2].y) / ppu - revealMargin_;
      const float bottom = (cc[2].y - ic[0].y) / ppu + revealMargin_;
      const float view = OwnRect(*this)->rectSize().y;
      if (top < offset_)
        offset_ = top;
      else if (bottom > offset_ + view)
        offset_ = bottom - view;
    }
  }
  const engine::Vec2 p = engine::Input::pointerPosition();
  if (engine::Input::GetPointerDown() && Over(p)) {
    dragging_ = true;
    dragged_ = false;
    dragFrom_ = p;
    offsetFrom_ = offset_;
  }
  if (dragging_) {
    const float dy = p.y - dragFrom_.y;  // screen y is up: dragging up scrolls down the list
    if (!dragged_ && std::abs(dy) > dragThreshold) {
      dragged_ = true;
      engine::Ui::CancelPress();
    }
    // Measured from where the press began, not from the last frame, so clamping at an end loses no
    // movement. At 0.5 pixels per unit, 30 pixels move the list by 60.
    if (dragged_) offset_ = offsetFrom_ + dy / PixelsPerUnit();
    if (!engine::Input::GetPointer()) dragging_ = false;
  }
  if (const float turns = engine::Input::scrollDelta(); turns != 0 && Over(p)) offset_ -= turns * wheelStep;
  SetOffset(offset_);
}

}  // namespace game
