#pragma once
// The UI service: lays out every canvas, draws them over the cameras, turns pointer
// presses into button clicks and answers whether the pointer is over the UI.
//
// Layout runs again only when something it reads has changed: the screen size, a
// canvas, a rectangle's fields or its object's place, a grid, a button's state, or an
// object under the UI made, destroyed, moved to another parent or switched on or off.
// Rectangles, grids and buttons are known to the service from their creation on, so
// that telling costs one pass over them and no search of the scene.

#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

class Canvas;
class GridLayout;
class UiButton;
class UiGraphic;

class UiSystem : public System, public RenderOverlay {
 public:
  void FrameBegin() override;
  // Lays out every frame, so that UI placement is current also without drawing.
  void Draw() override { Layout(); }
  int Order() const override { return -900; }  // after input
  void DrawOverlay(DrawContext& ctx) override;

  void Add(Canvas* c);
  void Remove(Canvas* c);
  void Add(UiRect* r) { rects_.push_back(r); }
  void Remove(UiRect* r) { std::erase(rects_, r); }
  void Add(GridLayout* g) { grids_.push_back(g); }
  void Remove(GridLayout* g) { std::erase(grids_, g); }
  void Add(UiButton* b) { buttons_.push_back(b); }
  void Remove(UiButton* b) { std::erase(buttons_, b); }
  void ObjectActivationChanged(Object&) override { ++structure_; }
  void ObjectDestroyed(Object&) override { ++structure_; }

  // Places every rectangle for the current screen size.
  void Layout();
  // Raycast targets under a screen point, topmost first.
  std::vector<UiGraphic*> Raycast(Vec2 screen);
  // The pressed button is let go without a click (the press became a drag).
  void CancelPress();

  // The screen strips taken by UiReserve rectangles at the last layout, in pixels of a
  // screen of the input's size.
  struct Reserved {
    float bottom = 0, top = 0;
  };
  Reserved reserved() const { return reserved_; }
  // The part of a w x h screen a canvas is laid out in: all of it, or what the
  // reserved strips leave free (scaled to that screen size).
  UiRect::Area ScreenBox(const Canvas& c, int w, int h) const;

 private:
  std::vector<Canvas*> RootCanvases() const;
  UiButton* ButtonAt(Vec2 screen);
  // A digest of everything layout reads, for the screen of w x h pixels.
  unsigned long long Fingerprint(int w, int h) const;

  void MeasureReserved(const std::vector<Canvas*>& roots, int w, int h);

  std::vector<Canvas*> canvases_;
  std::vector<UiRect*> rects_;
  std::vector<GridLayout*> grids_;
  std::vector<UiButton*> buttons_;
  unsigned long long structure_ = 0;  // bumped by every change of the object tree
  unsigned long long laidOut_ = 0;    // the fingerprint after the last layout
  bool everLaidOut_ = false;
  unsigned long long seq_ = 0;
  Reserved reserved_;
  Ref<UiButton> pressed_;
};

// Marks a rectangle whose strip of the screen other canvases leave free: a banner along
// the bottom (or top) edge. The strip runs from that edge to the rectangle's far side;
// which edge is the one nearer the rectangle's centre. Its own canvas should not fit
// the free area (Canvas::fitFreeArea false), or the strip would chase itself.
class UiReserve : public Behaviour {
  RICO_COMPONENT(UiReserve, Behaviour)
 public:
  static void Describe(TypeBuilder<UiReserve>&) {}
};

class Ui {
 public:
  // Whether any raycast-target element is under the pointer now.
  static bool IsPointerOverUi();
  static std::vector<UiGraphic*> RaycastAll(Vec2 screen);
  // The button being pressed is let go without a click (the press became a drag).
  static void CancelPress();
};

}  // namespace engine
