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

 private:
  std::vector<Canvas*> RootCanvases() const;
  UiButton* ButtonAt(Vec2 screen);
  // A digest of everything layout reads, for the screen of w x h pixels.
  unsigned long long Fingerprint(int w, int h) const;

  std::vector<Canvas*> canvases_;
  std::vector<UiRect*> rects_;
  std::vector<GridLayout*> grids_;
  std::vector<UiButton*> buttons_;
  unsigned long long structure_ = 0;  // bumped by every change of the object tree
  unsigned long long laidOut_ = 0;    // the fingerprint after the last layout
  bool everLaidOut_ = false;
  unsigned long long seq_ = 0;
  Ref<UiButton> pressed_;
};

class Ui {
 public:
  // Whether any raycast-target element is under the pointer now.
  static bool IsPointerOverUi();
  static std::vector<UiGraphic*> RaycastAll(Vec2 screen);
};

}  // namespace engine
