#pragma once
// The app's drawing surface: its size in pixels. The app shell (or an offscreen
// target) writes it; cameras, the UI canvas and pointer input read it. It lives this
// low so that drawing and input need not reach into each other for it.

namespace engine {

class Viewport {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  // Sizes below one pixel are taken as one: a minimised window still divides safely.
  void Resize(int width, int height) {
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
  }

 private:
  // Until a window or target says otherwise.
  int width_ = 1280;
  int height_ = 720;
};

}  // namespace engine
