/*
 * Collects pointer, key, wheel and focus events in a queue and turns them into one steady state
 * per frame. The static Input functions are a thin front: the Inject calls append events, and the
 * getters read what the last FrameBegin latched. Replaying the queue in order matters, because
 * whether an event counts as a change depends on the held state left by those before it.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <cmath>
#include <array>
#include <string>

#include "engine/core/log.hpp"

namespace engine {

RICO_SERVICE(InputSystem)

namespace {

// Indexed by the value of Key, so the order must match the enum exactly. A missing name at the end
// would still compile and leave a null pointer, which KeyFromName would then compare against.
constexpr std::array<const char*, static_cast<size_t>(Key::Count)> kKeyNames = {
    "Unknown", "Escape", "Space", "Return", "Backspace", "Tab", "Delete",
    "Left", "Right", "Up", "Down",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q",
    "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt"};

InputSystem& Sys() { return Runtime::Current().GetSystem<InputSystem>(); }

}  // namespace

Key KeyFromName(std::string_view name) {
  for (size_t i = 1; i < kKeyNames.size(); ++i)
    if (name == kKeyNames[i]) return static_cast<Key>(i);
  return Key::Unknown;
}

const char* KeyName(Key key) {
  auto i = static_cast<size_t>(key);
  return i < kKeyNames.size() ? kKeyNames[i] : "Unknown";
}

// Keys are packed 64 to a word: RightAlt is 64, so it lands in word 1, bit 0. Unknown and
// out-of-range keys are dropped, which keeps the index inside the array.
void InputSystem::Set(KeyBits& b, Key k, bool on) {
  int i = static_cast<int>(k);
  if (i <= 0 || i >= static_cast<int>(Key::Count)) return;
  uint64_t bit = uint64_t{1} << (i % 64);
  if (on) b[i / 64] |= bit;
  else b[i / 64] &= ~bit;
}

void InputSystem::FrameBegin() {
  // Only the one-frame flags are reset; held keys, the held pointer, its position and the focus
  // carry over from frame to frame.
  pointerDown_ = pointerUp_ = false;
  focusLost_ = focusGained_ = false;
  scroll_ = 0;
  std::fill(std::begin(keysDown_), std::end(keysDown_), 0);
  std::fill(std::begin(keysUp_), std::end(keysUp_), 0);
  // A press and release between two frames (a quick tap) shows both in one frame.
  for (const Event& e : queue_) {
    switch (e.kind) {
      case Event::PointerDown:
        pointerPos_ = e.position;
        // A second press without a release in between is no new "down".
        if (!pointerHeld_) pointerDown_ = true;
        pointerHeld_ = true;
        break;
      case Event::PointerUp:
        pointerPos_ = e.position;
        if (pointerHeld_) pointerUp_ = true;
        pointerHeld_ = false;
        break;
      case Event::PointerMove:
        pointerPos_ = e.position;
        break;
      case Event::Scroll:
        // Turns add up over the frame: two notches up and one down give 1.
        scroll_ += e.scroll;
        break;
      case Event::KeyDown:
        // Tested before the key is marked held, so repeated KeyDown events for a key kept down
        // report only the first.
        if (!Bit(keysHeld_, e.key)) Set(keysDown_, e.key, true);
        Set(keysHeld_, e.key, true);
        break;
      case Event::KeyUp:
        if (Bit(keysHeld_, e.key)) Set(keysUp_, e.key, true);
        Set(keysHeld_, e.key, false);
        break;
      case Event::FocusLost:
        if (focused_) focusLost_ = true;
        focused_ = false;
        // Keys held while the window goes to the back are never seen released.
        for (int i = 1; i < static_cast<int>(Key::Count); ++i)
          if (Bit(keysHeld_, static_cast<Key>(i))) Set(keysUp_, static_cast<Key>(i), true);
        // Cleared after the loop, which still needs the held bits. A KeyUp arriving later finds
        // the key not held and reports no second release.
        std::fill(std::begin(keysHeld_), std::end(keysHeld_), 0);
        break;
      case Event::FocusGained:
        if (!focused_) focusGained_ = true;
        focused_ = true;
        break;
    }
  }
  // Events queued from here on wait for the next FrameBegin.
  queue_.clear();
}

void InputSystem::SetScreenSize(int w, int h) {
  if (w <= 0 || h <= 0) {
    LogWarning("screen size " + std::to_string(w) + "x" + std::to_string(h) + " ignored (must be positive)");
    return;
  }
  runtime().viewport().Resize(w, h);
}

bool Input::GetPointerDown() { return Sys().pointerDown(); }
bool Input::GetPointerUp() { return Sys().pointerUp(); }
bool Input::GetPointer() { return Sys().pointerHeld(); }
Vec2 Input::pointerPosition() { return Sys().pointerPosition(); }
bool Input::GetKeyDown(Key key) { return Sys().keyDown(key); }
bool Input::GetKeyUp(Key key) { return Sys().keyUp(key); }
bool Input::GetKey(Key key) { return Sys().keyHeld(key); }

void Input::InjectPointer(Vec2 screen, bool down) {
  Sys().Queue({down ? InputSystem::Event::PointerDown : InputSystem::Event::PointerUp, screen});
}
void Input::InjectPointerMove(Vec2 screen) { Sys().Queue({InputSystem::Event::PointerMove, screen}); }
float Input::scrollDelta() { return Sys().scroll(); }
void Input::InjectScroll(float notches) {
  // One infinite or NaN value would spoil the whole frame's sum.
  if (!std::isfinite(notches)) {
    LogWarning("InjectScroll: not a number of notches; ignored");
    return;
  }
  InputSystem::Event e{InputSystem::Event::Scroll, {}};
  e.scroll = notches;
  Sys().Queue(e);
}
void Input::InjectKey(Key key, bool down) {
  if (key == Key::Unknown || key >= Key::Count) {
    LogWarning("InjectKey: not a key; ignored");
    return;
  }
  // The empty braces fill the position, which a key event does not use.
  Sys().Queue({down ? InputSystem::Event::KeyDown : InputSystem::Event::KeyUp, {}, key});
}

void Input::InjectFocus(bool focused) {
  Sys().Queue({focused ? InputSystem::Event::FocusGained : InputSystem::Event::FocusLost, {}});
}
bool Input::hasFocus() { return Sys().focused(); }
bool Input::GetFocusLost() { return Sys().focusLost(); }
bool Input::GetFocusGained() { return Sys().focusGained(); }

int Input::screenWidth() { return Runtime::Current().viewport().width(); }
int Input::screenHeight() { return Runtime::Current().viewport().height(); }
void Input::SetScreenSize(int width, int height) { Sys().SetScreenSize(width, height); }

}  // namespace engine
