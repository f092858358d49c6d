#pragma once
// An anchored rectangle below a canvas. Its anchors (0..1 of the parent rectangle, min
// and max corners) pin it to the parent: equal anchors pin a point and sizeDelta is
// the size; spread anchors stretch it and sizeDelta is added to the anchored span.
// anchoredPosition places the pivot relative to the anchors' point (the anchor box
// blended by the pivot). Units are the canvas's reference units.
//
// The rectangle drives its object's local position; moving the object by code (a
// pop-up placed at a screen point) moves the anchored position with it.

#include "engine/core/reflect.hpp"

namespace engine {

class UiRect : public Behaviour {
  RICO_COMPONENT(UiRect, Behaviour)
 public:
  // A rectangle in an object's own space: x, y its lower-left corner.
  struct Area {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Area&) const = default;
  };

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  static void Describe(TypeBuilder<UiRect>& t);

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // The rectangle in the object's own space, from the last layout.
  const Area& rect() const { return area_; }
  Vec2 rectSize() const { return {area_.width, area_.height}; }
  // The size of the parent's rectangle at the last layout.
  Vec2 parentSize() const { return parentSize_; }
  // Sets the size along x (axis 0) or y (axis 1) whatever the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Corners in world space (screen pixels for an overlay): lower-left, upper-left,
  // upper-right, lower-right.
  void GetWorldCorners(Vec3 out[4]) const;

  // Places the rectangle in its parent's rectangle (given in the parent's space).
  void Layout(const Area& parent);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  // Picks up a move of the object made by code since the last layout.
  void Sync() const;

  mutable Vec2 anchored_{0, 0};
  mutable Vec2 lastLocal_{};
  Vec2 anchorRef_{};
  Vec2 parentSize_{};
  bool laidOut_ = false;
  Vec2 createdLocal_{};
  Area area_;
};

}  // namespace engine
