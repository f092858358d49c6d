/*
 * Turns anchors, pivot and size into an object's local position and its rectangle about the pivot.
 * Layout does this from the parent's rectangle, so parents must be laid out first. lastLocal_
 * holds the position last written here; a different one means that other code moved the object,
 * and Layout and Sync then take the move into anchored_.
 */
#include "engine/ui/ui_rect.hpp"

#include "engine/core/log.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

RICO_REGISTER(UiRect)

void UiRect::Describe(TypeBuilder<UiRect>& t) {
  t.Field("anchorMin", &UiRect::anchorMin)
      .Field("anchorMax", &UiRect::anchorMax)
      .Field("pivot", &UiRect::pivot)
      .Field("sizeDelta", &UiRect::sizeDelta)
      .Property("anchoredPosition", &UiRect::anchoredPosition, &UiRect::SetAnchoredPosition);
}

void UiRect::OnCreate() {
  // The first Layout compares against this to tell a move by code from the position the object was
  // made with.
  createdLocal_ = transform().localPosition().xy();
  Runtime::Current().GetSystem<UiSystem>().Add(this);
}

void UiRect::OnDestroy() {
  if (auto* ui = Runtime::Current().FindSystem<UiSystem>()) ui->Remove(this);
}

void UiRect::Sync() const {
  if (!laidOut_) return;
  Vec2 local = transform().localPosition().xy();
  if (local != lastLocal_) {
    anchored_ = local - anchorRef_;
    lastLocal_ = local;
  }
}

Vec2 UiRect::anchoredPosition() const {
  Sync();
  return anchored_;
}

void UiRect::SetAnchoredPosition(Vec2 p) {
  anchored_ = p;
  if (!laidOut_) {
    // Given after any earlier move: this is the placement to use.
    createdLocal_ = transform().localPosition().xy();
    return;
  }
  Vec3 lp = transform().localPosition();
  Vec2 want = anchorRef_ + p;
  lastLocal_ = want;
  // Writes only on a change, and keeps z, which the layout does not own.
  if (lp.xy() != want) transform().SetLocalPosition({want, lp.z});
}

void UiRect::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis != 0 && axis != 1) {
    LogWarning("UiRect.SetSizeWithCurrentAnchors: axis must be 0 (x) or 1 (y)");
    return;
  }
  // The anchored span is known from the last layout; before one it counts as none.
  float span = axis == 0 ? (anchorMax.x - anchorMin.x) * parentSize_.x : (anchorMax.y - anchorMin.y) * parentSize_.y;
  (axis == 0 ? sizeDelta.x : sizeDelta.y) = size - span;
  // Updated at once so that rect() gives the new size before the next layout.
  if (axis == 0) area_ = {-pivot.x * size, area_.y, size, area_.height};
  else area_ = {area_.x, -pivot.y * size, area_.width, size};
}

void UiRect::Layout(const Area& parent) {
  Vec2 aMin{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
  Vec2 aMax{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
  Vec2 span = aMax - aMin;
  // For anchors 0 and 1 across a parent from -640 to 640, pivot 0.5 gives 0; a sizeDelta of -40
  // then makes the width 1240.
  Vec2 ref{aMin.x + span.x * pivot.x, aMin.y + span.y * pivot.y};
  Vec3 lp = transform().localPosition();
  if (!laidOut_) {
    // Moved by code since it was made (a pop-up put at a screen point): keep that.
    if (lp.xy() != createdLocal_) anchored_ = lp.xy() - ref;
  } else if (lp.xy() != lastLocal_) {
    // Measured from the old reference, which the object was placed by. If it was at 100 + 20 and
    // code moved it to 130, anchored_ becomes 30; with a new reference of 150 it lands at 180.
    anchored_ = lp.xy() - anchorRef_;
  }
  anchorRef_ = ref;
  parentSize_ = {parent.width, parent.height};
  Vec2 want = ref + anchored_;
  if (lp.xy() != want) transform().SetLocalPosition({want, lp.z});
  lastLocal_ = want;
  laidOut_ = true;
  Vec2 size = span + sizeDelta;
  // The object's origin is its pivot, so the lower-left corner lies at minus the pivot's share of
  // the size.
  area_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void UiRect::GetWorldCorners(Vec3 out[4]) const {
  const Mat4& m = transform().LocalToWorld();
  const Area& a = area_;
  out[0] = m.MultiplyPoint({a.x, a.y, 0});
  out[1] = m.MultiplyPoint({a.x, a.y + a.height, 0});
  out[2] = m.MultiplyPoint({a.x + a.width, a.y + a.height, 0});
  out[3] = m.MultiplyPoint({a.x + a.width, a.y, 0});
}

}  // namespace engine
