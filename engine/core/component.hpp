#pragma once
// Components are the game's code: every behaviour is a Component subclass attached to
// an Object. The engine calls the lifecycle hooks below; see docs/architecture.md for
// the order within a frame.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/value.hpp"

namespace engine {

class Object;
class Transform;
class TypeInfo;
class Runtime;
class Scheduler;
struct ScheduledTask;  // a sequence or delayed call a component owns (scheduler.cpp)

// Event payloads defined by the physics and particle layers.
struct Contact;
class Shape;

// The per-frame hooks, as bits: a component is called only for the hooks its type
// overrides (see RICO_COMPONENT).
enum HookBits : unsigned {
  kHookStep = 1u << 0,
  kHookUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookRemoving = 1u << 3,  // OnRemoving: the removal warning visits only these
  kAllHooks = kHookStep | kHookUpdate | kHookLateUpdate | kHookRemoving,
};

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override;

  // From the record pools (pool.hpp): components come and go by the thousand.
  static void* operator new(size_t size) { return AllocateRecord(size); }
  static void operator delete(void* p, size_t size) { FreeRecord(p, size); }
  static void* operator new(size_t size, std::align_val_t a) { return ::operator new(size, a); }
  static void operator delete(void* p, size_t size, std::align_val_t a) { (void)size; ::operator delete(p, a); }

  virtual const TypeInfo& Type() const = 0;
  const std::string& TypeName() const;

  Object& gameObject() const { return *object_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return destroyed_; }

  // --- lifecycle, in the order the engine calls them ---
  virtual void OnCreate() {}   // once, when the component is created (object active)
  virtual void OnEnable() {}   // each time it becomes enabled and active
  virtual void OnStart() {}    // once, before its first frame
  virtual void OnUpdate() {}   // every frame
  virtual void OnStep() {}     // every physics step, before the world steps
  virtual void OnLateUpdate() {}  // every frame, after sequences and delayed calls
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Once, when this object or one of its parents is about to be removed by Destroy or
  // DestroyImmediate, before anything of the subtree is marked: the last moment to move
  // an object out of the doomed subtree (riders off a platform). Not called when a
  // scene is unloaded.
  virtual void OnRemoving() {}
  virtual void OnPause(bool paused) {}  // the application was paused or resumed

  // --- physics and particle events (delivered after the physics step) ---
  virtual void OnContactBegin(const Contact& contact) {}
  virtual void OnContactEnd(const Contact& contact) {}
  virtual void OnTriggerBegin(Shape& other) {}
  virtual void OnTriggerStay(Shape& other) {}
  virtual void OnTriggerEnd(Shape& other) {}
  virtual void OnParticleHit(Object& other) {}

  // --- scheduling, owned by this component and cancelled with it ---
  // Delayed call of one of this type's named operations, in game seconds.
  void Invoke(std::string_view op, float seconds);
  // Delayed call that repeats every `period` game seconds after the first.
  void InvokeRepeating(std::string_view op, float seconds, float period);
  void CancelInvoke(std::string_view op);
  void CancelInvoke();
  bool IsInvoking(std::string_view op) const;

  // Starts a timed sequence under a name (stop it by that name). Runs at once up to
  // its first wait. Refused (returns false) when the object is inactive.
  bool StartSequence(std::string name, Sequence seq);
  // Starts this type's named sequence operation, optionally with its argument.
  bool StartSequence(std::string_view op, const Value& arg = {});
  void StopSequence(std::string_view name);
  void StopAllSequences();
  bool IsSequenceRunning(std::string_view name) const;

  // Calls one of this type's named operations now. False if it has none by that name
  // or the argument does not fit.
  bool CallOperation(std::string_view op, const Value& arg = {});

 private:
  friend class Object;
  friend class ObjectRegistry;
  friend class Lifecycle;
  friend class SceneLoader;
  friend class Scheduler;
  // 32-bit slots and the flags last keep the engine's part small: with the fields of
  // a typical behaviour, a component fills one cache line.
  static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
  Object* object_ = nullptr;
  ScheduledTask* tasks_ = nullptr;  // this component's sequences and delayed calls
  std::uint32_t dispatchSlot_ = kNoSlot;  // index in the runtime's dispatch list
  // Index in each of the registry's per-hook lists (step, update, late update, not yet
  // started), or none.
  std::uint32_t hookSlot_[4] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot};
  bool enabled_ = true;
  bool created_ = false;      // OnCreate has run
  bool started_ = false;      // OnStart has run
  bool enabledState_ = false; // OnEnable delivered and OnDisable not yet
  bool destroyed_ = false;    // queued for destruction
  bool registered_ = false;   // in the runtime's dispatch list
};

// A behaviour is a component with game logic; the names are kept apart for readers.
using Behaviour = Component;

}  // namespace engine
