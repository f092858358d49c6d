#pragma once
// The primary pointer (mouse, or the first touch) and keys, latched once per frame at
// FrameBegin: "down" and "up" are true for exactly the frame in which they happened.
// Screen coordinates are pixels with the origin at the bottom-left corner, y up.
//
// The window backend feeds OS events in; headless tests and scripted runs inject the
// same events (Inject*), which take effect at the next frame's FrameBegin.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/system.hpp"

namespace engine {

enum class Key : int {
  Unknown = 0,
  Escape, Space, Return, Backspace, Tab, Delete,
  Left, Right, Up, Down,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  Count
};

// "Escape", "A", "Num1", "F11"...; Key::Unknown for a name it does not know.
Key KeyFromName(std::string_view name);
const char* KeyName(Key key);

class Input {
 public:
  // The primary pointer went down / up during this frame; is held now.
  static bool GetPointerDown();
  static bool GetPointerUp();
  static bool GetPointer();
  // Where the pointer is (or was last), in screen pixels.
  static Vec2 pointerPosition();

  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static bool GetKey(Key key);

  // Wheel turns during this frame, in notches: positive away from the user (scrolls
  // up), negative towards.
  static float scrollDelta();

  // Queued for the next frame's FrameBegin, as if the OS had reported it.
  static void InjectPointer(Vec2 screen, bool down);
  static void InjectScroll(float notches);
  static void InjectPointerMove(Vec2 screen);
  static void InjectKey(Key key, bool down);
  // The window gained or lost the keyboard focus (another window came to the front).
  static void InjectFocus(bool focused);

  // Whether the window has the focus now; true until a backend or a test says it lost
  // it. Lost and gained are true for exactly the frame in which the change happened.
  static bool hasFocus();
  static bool GetFocusLost();
  static bool GetFocusGained();

  // The drawing surface in pixels (the runtime's viewport: 1280x720 until a window or
  // target says otherwise).
  static int screenWidth();
  static int screenHeight();
  static void SetScreenSize(int width, int height);
};

// The engine service behind Input. Runs first in FrameBegin so everything else in the
// frame sees this frame's state.
class InputSystem : public System {
 public:
  struct Event {
    enum Kind { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, FocusLost, FocusGained, Scroll } kind;
    Vec2 position;
    Key key = Key::Unknown;
    float scroll = 0;
  };

  void Queue(const Event& e) { queue_.push_back(e); }
  void FrameBegin() override;
  int Order() const override { return -1000; }

  bool pointerDown() const { return pointerDown_; }
  bool pointerUp() const { return pointerUp_; }
  bool pointerHeld() const { return pointerHeld_; }
  float scroll() const { return scroll_; }
  Vec2 pointerPosition() const { return pointerPos_; }
  bool keyDown(Key k) const { return Bit(keysDown_, k); }
  bool keyUp(Key k) const { return Bit(keysUp_, k); }
  bool keyHeld(Key k) const { return Bit(keysHeld_, k); }
  bool focused() const { return focused_; }
  bool focusLost() const { return focusLost_; }
  bool focusGained() const { return focusGained_; }

  int screenWidth() const { return runtime().viewport().width(); }
  int screenHeight() const { return runtime().viewport().height(); }
  // Resizes the viewport; a size below one pixel is refused with a log line.
  void SetScreenSize(int w, int h);

 private:
  static constexpr int kWords = (static_cast<int>(Key::Count) + 63) / 64;
  using KeyBits = uint64_t[kWords];
  static bool Bit(const KeyBits& b, Key k) {
    int i = static_cast<int>(k);
    return i > 0 && i < static_cast<int>(Key::Count) && (b[i / 64] >> (i % 64)) & 1u;
  }
  static void Set(KeyBits& b, Key k, bool on);

  std::vector<Event> queue_;
  bool pointerDown_ = false, pointerUp_ = false, pointerHeld_ = false;
  Vec2 pointerPos_{};
  float scroll_ = 0;
  KeyBits keysDown_{}, keysUp_{}, keysHeld_{};
  bool focused_ = true, focusLost_ = false, focusGained_ = false;
};

}  // namespace engine
