/*
 * Turns presses and releases of the primary pointer into calls on the PointerTarget components of
 * the object under it. FrameBegin reads the state InputSystem latched for this frame, so that
 * system has to run earlier. A press picks a shape through the main camera and remembers it with
 * its object; the release is then judged against that memory.
 */
#include "engine/input/click_system.hpp"

#include <cmath>

#include "engine/core/object.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/shape.hpp"
#include "engine/render/camera.hpp"

namespace engine {

RICO_SERVICE(ClickSystem)

PointerTarget::PointerTarget() {
  if (!Runtime::HasCurrent()) return;
  Runtime& rt = Runtime::Current();
  if (rt.FindSystem<ClickSystem>()) return;
  // A service made in the middle of a frame could join a list the frame is walking:
  // then it is made at the next safe point instead.
  if (!rt.InFrame()) rt.GetSystem<ClickSystem>();
  else DelayedCall(0, [] { Runtime::Current().GetSystem<ClickSystem>(); });
}

// Asking for the input service here means it exists before the first FrameBegin looks it up.
ClickSystem::ClickSystem(Runtime& rt) { rt.GetSystem<InputSystem>(); }

std::optional<Vec2> ClickSystem::ScreenToPlane(const Camera& cam, Vec2 screen) {
  Vec3 a = cam.ScreenToWorldPoint({screen.x, screen.y, cam.nearClipPlane});
  Vec3 b = cam.ScreenToWorldPoint({screen.x, screen.y, cam.farClipPlane});
  float dz = b.z - a.z;
  if (std::fabs(dz) < 1e-6f) return a.xy();  // looking along the plane: take the point as seen
  // Share of the way from near to far point at which z reaches 0: a.z = -9 and b.z = 91 give 9 /
  // 100 = 0.09.
  float t = -a.z / dz;
  if (!std::isfinite(t)) return std::nullopt;
  return (a + (b - a) * t).xy();
}

Shape* ClickSystem::PickAt(Vec2 screen) {
  Runtime& rt = Runtime::Current();
  Camera* cam = Camera::main();
  auto* world = rt.FindSystem<PhysicsWorld>();
  if (!cam || !world) return nullptr;
  auto point = ScreenToPlane(*cam, screen);
  if (!point) return nullptr;
  uint32_t mask = cam->cullingMask & ~(1u << 2);  // "Ignore Raycast"
  Shape* best = nullptr;
  float bestZ = 0;
  for (Shape* s : world->OverlapPointAll(*point, mask, true)) {
    float z = s->transform().position().z;
    // Strictly less, so of two shapes at the same z the one listed first stays.
    if (!best || z < bestZ) {
      best = s;
      bestZ = z;
    }
  }
  return best;
}

void ClickSystem::Deliver(Object& o, Hook hook) {
  // Collected first: a handler may add or remove components.
  std::vector<Ref<Component>> targets;
  for (auto& c : o.components())
    if (!c->IsDestroyed() && dynamic_cast<PointerTarget*>(c.get())) targets.emplace_back(c.get());
  for (auto& ref : targets) {
    Component* c = ref.get();
    // Checked before each call, because an earlier handler may have destroyed this component or
    // deactivated the object.
    if (!c || c->IsDestroyed() || !o.activeInHierarchy()) continue;
    auto* t = dynamic_cast<PointerTarget*>(c);
    switch (hook) {
      case Hook::Down: t->OnPointerDown(); break;
      case Hook::Up: t->OnPointerUp(); break;
      case Hook::Click: t->OnPointerClick(); break;
    }
  }
}

void ClickSystem::FrameBegin() {
  auto* input = runtime().FindSystem<InputSystem>();
  if (!input) return;
  Vec2 pos = input->pointerPosition();
  if (input->pointerDown()) {
    Shape* hit = PickAt(pos);
    pressed_ = Ref<Shape>(hit);
    pressedObject_ = Ref<Object>(hit ? &hit->gameObject() : nullptr);
    if (hit) Deliver(hit->gameObject(), Hook::Down);
  }
  // Not an else: a quick tap sets both flags in one frame and gets down, up and click in this one
  // call.
  if (input->pointerUp()) {
    Object* o = pressedObject_.get();
    Shape* was = pressed_.get();
    pressed_.reset();
    pressedObject_.reset();
    if (!o || o->IsDestroyed()) return;
    Deliver(*o, Hook::Up);
    // Picks again after the up handlers have run, since they may have moved or removed shapes.
    if (was && !o->IsDestroyed() && PickAt(pos) == was) Deliver(*o, Hook::Click);
  }
}

}  // namespace engine
