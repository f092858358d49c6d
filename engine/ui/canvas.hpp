#pragma once
// The root of a screen overlay. Its object is placed at the screen's centre and scaled
// so that the reference resolution fills the screen: with the default match of 1 the
// reference height always fits exactly, and wider screens show more reference units
// at the sides. A screen narrower than the reference (a phone held upright) fits the
// reference width instead, showing more above and below, so nothing is cut off at the
// sides (fitWidthWhenNarrow). Everything below it is laid out in reference units by UiRect, and the
// world placement of a UI object is therefore in screen pixels (origin bottom-left).
// UI draws after every camera, canvases by sortingOrder, and within a canvas in
// hierarchy order: a later sibling (and its children) over an earlier one.
//
// A strip of the screen may be taken by another canvas (a banner, see UiReserve): a
// canvas that fits the free area is then laid out, scaled and hit-tested in what is
// left, as if the screen were that much smaller. One that does not (the banner itself,
// a full-screen card) keeps the whole screen.

#include "engine/core/reflect.hpp"

namespace engine {

class Canvas : public Behaviour {
  RICO_COMPONENT(Canvas, Behaviour)
 public:
  Vec2 referenceResolution{1280, 720};
  // 0 fits the reference width, 1 the reference height; between blends the two.
  float matchWidthOrHeight = 1;
  int sortingOrder = 0;
  bool fitFreeArea = true;
  bool fitWidthWhenNarrow = true;

  static void Describe(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("fitFreeArea", &Canvas::fitFreeArea)
        .Field("fitWidthWhenNarrow", &Canvas::fitWidthWhenNarrow);
  }

  // Screen pixels per reference unit for a screen of the given size (the current one
  // when not given).
  float ScaleFactor(int screenW, int screenH) const;
  float scaleFactor() const;
  // The canvas's extent in reference units.
  Vec2 size() const;

  // Puts the canvas's object at the centre of a screen of this size, scaled.
  void Place(int screenW, int screenH);
  // The same for a box of the screen (pixels, origin bottom-left).
  void Place(Vec2 origin, Vec2 size);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  unsigned long long seq_ = 0;
};

}  // namespace engine
