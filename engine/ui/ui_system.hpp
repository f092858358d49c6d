#pragma once
// The UI service: lays out every canvas, draws them over the cameras, turns pointer
// presses into button clicks and answers whether the pointer is over the UI.

#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

class Canvas;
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

  // Places every rectangle for the current screen size.
  void Layout();
  // Raycast targets under a screen point, topmost first.
  std::vector<UiGraphic*> Raycast(Vec2 screen);
  // The pressed button is let go without a click (the press became a drag).
  void CancelPress();

 private:
  std::vector<Canvas*> RootCanvases() const;
  UiButton* ButtonAt(Vec2 screen);

  std::vector<Canvas*> canvases_;
  unsigned long long seq_ = 0;
  Ref<UiButton> pressed_;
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
