#pragma once
// Clicks and taps on objects. A behaviour that wants them also derives from
// PointerTarget and overrides what it needs:
//
//   class ObjectButtonLike : public engine::Behaviour, public engine::PointerTarget {
//     void OnPointerClick() override { ... }
//   };
//
// When the primary pointer goes down over a collision shape (as the main camera sees
// the play plane), every PointerTarget on that shape's object gets OnPointerDown. When
// it goes up again they get OnPointerUp wherever the pointer is, then OnPointerClick if
// it is still over the same shape. Where shapes overlap, the one nearest the camera
// (lowest z) is hit; shapes on the "Ignore Raycast" layer or on layers the camera does
// not draw are never hit. Like contact events, these reach the behaviours of an active
// object whether or not they are enabled. Delivered at the start of the frame, after
// the input is read.

#include <optional>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

class Shape;
class Camera;

class PointerTarget {
 public:
  PointerTarget();
  virtual ~PointerTarget() = default;
  virtual void OnPointerDown() {}
  virtual void OnPointerUp() {}
  virtual void OnPointerClick() {}
};

class ClickSystem : public System {
 public:
  explicit ClickSystem(Runtime& rt);
  // The shape a screen point falls on, as the main camera sees it; null for none.
  static Shape* PickAt(Vec2 screen);
  // Where a screen point meets the play plane (z = 0) through a camera.
  static std::optional<Vec2> ScreenToPlane(const Camera& cam, Vec2 screen);

  void FrameBegin() override;
  int Order() const override { return -900; }  // after the input is read

 private:
  enum class Hook { Down, Up, Click };
  static void Deliver(Object& o, Hook hook);

  Ref<Shape> pressed_;
  Ref<Object> pressedObject_;
};

}  // namespace engine
