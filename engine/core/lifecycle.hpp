#pragma once
// The lifecycle of components and the frame that drives it: creation, enable and
// disable, the per-frame and per-step dispatch, application pause, and the destroy
// queue. Works on the objects of an ObjectRegistry; tells the services (hooks of
// System) what happened to them.
//
// One frame (Frame):
//   1. systems: FrameBegin (input)
//   2. pending OnStart calls
//   3. as many physics steps as the scaled time owes; each: OnStep of behaviours,
//      systems' PhysicsStep (world step, then queued contact/trigger events), waits on
//      WaitStep
//   4. OnUpdate of behaviours
//   5. timed sequences and delayed calls that are due
//   6. OnLateUpdate of behaviours
//   7. systems: Draw
//   8. sequences waiting for the end of the frame
//   9. destruction queue (the runtime then runs a pending scene load)

#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/object_registry.hpp"
#include "engine/core/time.hpp"

namespace engine {

class Scheduler;
class System;

class Lifecycle {
 public:
  // systems is the runtime's service list in phase order; it may grow during a frame.
  Lifecycle(ObjectRegistry& objects, Scheduler& scheduler, TimeState& time, const std::vector<System*>& systems);
  Lifecycle(const Lifecycle&) = delete;
  Lifecycle& operator=(const Lifecycle&) = delete;

  // ---- the frame ----
  // Phases 1 to 9 of one frame of the given real length (seconds, before the cap).
  void RunFrame(double realSeconds);
  bool InFrame() const { return inFrame_; }
  void SetInFrame(bool in) { inFrame_ = in; }
  bool paused() const { return appPaused_; }
  void SetApplicationPaused(bool paused);

  // ---- destruction ----
  // Removal at the end of this frame, or after a delay in game seconds.
  void Destroy(Object* o, float delaySeconds);
  void Destroy(Component* c, float delaySeconds);
  // Removal now: the whole subtree, with OnDisable and OnDestroy. Time is linear in
  // the objects removed.
  void DestroyNow(Object* o);
  // OnRemoving on the subtree of an object about to be removed (not at an unload).
  void WarnRemoving(Object& o);
  // Every object goes, persistent ones too (the runtime's end).
  void DestroyAll();
  // Runs the destroy queue: entries that are due, or all of them.
  void ProcessDestroyQueue(bool all);
  // Forgets queued removals whose targets are already gone (after a scene unload).
  void DropDeadQueueEntries();

  // ---- creation and activation ----
  // A new object was made outside a loader.
  void ObjectCreated(Object& o);
  // Runs creation and enable steps on staged objects (a freshly loaded tree).
  void Activate(const std::vector<Object*>& staged);
  void OnComponentAttached(Component* c, bool runCreation);
  void ActivationChanged(Object& o, bool wasActive);
  void ComponentEnabledChanged(Component& c);
  void NotifyLayerChanged(Object& o);

 private:
  struct PendingDestroy {
    Ref<Object> object;
    Ref<Component> component;
    double at;
  };

  void RunStarts();
  void RunFixedSteps();
  // The hook of every started, enabled component on one of the registry's lists.
  void ForEachBehaviour(ObjectRegistry::List which, void (Component::*fn)());
  void DestroyComponentNow(Component* c);
  void SendEnable(Object& o, bool enable);
  void TryEnable(Component& c);
  void TryDisable(Component& c);
  void ForgetComponent(Component& c);

  ObjectRegistry& objects_;
  Scheduler& scheduler_;
  TimeState& time_;
  const std::vector<System*>& systems_;
  std::vector<PendingDestroy> destroyQueue_;
  // Scratch lists of the destroy path, kept between frames so that removing an object
  // allocates nothing: subtree walks, and the subtrees being destroyed.
  std::vector<Object*> walk_;
  std::vector<Object*> doomed_;
  bool inFrame_ = false;
  bool appPaused_ = false;
};

}  // namespace engine
