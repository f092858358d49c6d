#include "engine/core/lifecycle.hpp"

#include <algorithm>

#include "engine/core/object_registry.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/system.hpp"

namespace engine {

namespace {
// Float frame times summed over many frames drift by ~1e-9 per frame; without slack a
// frame that owes exactly one step could run none.
constexpr double kStepSlack = 1e-7;

// Depth first, parents before children, without recursion (deep chains are data).
// `stack` is scratch space, left as it was found; each must not walk again.
template <class F>
void ForSubtree(Object& root, std::vector<Object*>& stack, F&& each) {
  each(root);
  if (root.transform().children().empty()) return;  // the common case: no walk at all
  const size_t base = stack.size();
  for (auto it = root.transform().children().rbegin(); it != root.transform().children().rend(); ++it)
    stack.push_back(&(*it)->gameObject());
  while (stack.size() > base) {
    Object* x = stack.back();
    stack.pop_back();
    each(*x);
    const auto& kids = x->transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
}
}  // namespace

Lifecycle::Lifecycle(ObjectRegistry& objects, Scheduler& scheduler, TimeState& time,
                     const std::vector<System*>& systems)
    : objects_(objects), scheduler_(scheduler), time_(time), systems_(systems) {}

// ---------------------------------------------------------------- destruction

void Lifecycle::Destroy(Object* o, float delaySeconds) {
  if (!o || !o->IsAlive()) return;
  if (delaySeconds > 0) {
    destroyQueue_.push_back({Ref<Object>(o), {}, time_.time + delaySeconds});
    return;
  }
  if (o->destroyed_) return;
  WarnRemoving(*o);
  if (o->destroyed_ || !o->IsAlive()) return;
  // Marked now (finders skip it), removed at the end of the frame.
  ForSubtree(*o, walk_, [](Object& x) {
    x.destroyed_ = true;
    for (auto& c : x.components_) c->destroyed_ = true;
  });
  destroyQueue_.push_back({Ref<Object>(o), {}, time_.time});
}

void Lifecycle::Destroy(Component* c, float delaySeconds) {
  if (!c || !c->IsAlive()) return;
  if (delaySeconds <= 0) c->destroyed_ = true;
  destroyQueue_.push_back({{}, Ref<Component>(c), time_.time + std::max(0.0f, delaySeconds)});
}

void Lifecycle::ProcessDestroyQueue(bool all) {
  // Entries added while destroying (OnDestroy destroying others) are handled in turn.
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    // A mass removal reads objects the cache has long lost: ask for the ones a few
    // entries on (the object, then its component list, then its first component) while
    // this one is removed.
    if (size_t n = destroyQueue_.size(); i + 12 < n) {
      if (const Object* a = destroyQueue_[i + 12].object.get()) {
        __builtin_prefetch(a);
        __builtin_prefetch(reinterpret_cast<const char*>(a) + 64);
        __builtin_prefetch(reinterpret_cast<const char*>(a) + 128);
      }
      if (const Object* b = destroyQueue_[i + 8].object.get(); b && !b->components_.empty())
        __builtin_prefetch(b->components_.data());
      if (const Object* c = destroyQueue_[i + 4].object.get(); c && !c->components_.empty())
        __builtin_prefetch(c->components_.front().get());
    }
    PendingDestroy& p = destroyQueue_[i];
    if (!all && p.at > time_.time + kStepSlack) continue;
    Object* o = p.object.get();
    Component* c = p.component.get();
    p.object.reset();
    p.component.reset();
    p.at = -1;  // done
    if (o) DestroyNow(o);
    if (c) DestroyComponentNow(c);
  }
  std::erase_if(destroyQueue_, [](const PendingDestroy& p) { return p.at < 0; });
}

void Lifecycle::DestroyAll() {
  std::vector<Ref<Object>> roots;
  for (auto& o : objects_.objects())
    if (o) {
      o->destroyed_ = true;
      if (!o->transform().parent()) roots.emplace_back(o.get());
    }
  for (auto& r : roots)
    if (r) DestroyNow(r.get());
  destroyQueue_.clear();
}

void Lifecycle::DropDeadQueueEntries() {
  std::erase_if(destroyQueue_, [](PendingDestroy& p) { return !p.object && !p.component; });
}

void Lifecycle::ForgetComponent(Component& c) {
  scheduler_.OwnerGone(c);
  objects_.Unregister(&c);
  c.EndLife();
}

void Lifecycle::DestroyComponentNow(Component* c) {
  if (!c || !c->IsAlive()) return;
  c->destroyed_ = true;
  TryDisable(*c);
  if (c->created_) c->OnDestroy();
  Object& o = *c->object_;
  auto it = std::find_if(o.components_.begin(), o.components_.end(),
                         [c](auto& p) { return p.get() == c; });
  if (it == o.components_.end()) return;
  std::unique_ptr<Component> doomed = std::move(*it);
  o.components_.erase(it);
  ForgetComponent(*doomed);
}

void Lifecycle::WarnRemoving(Object& o) {
  // Collected first: a handler may move objects out of the subtree.
  // Only types that implement OnRemoving are visited: a bullet's removal costs nothing.
  std::vector<Ref<Component>> heard;
  ForSubtree(o, walk_, [&](Object& x) {
    for (auto& c : x.components_)
      if (c->created_ && !c->destroyed_ && (c->Type().HooksOf(*c) & kHookRemoving))
        heard.emplace_back(c.get());
  });
  if (heard.empty()) return;
  for (Ref<Component>& c : heard)
    if (Component* x = c.get(); x && !x->destroyed_) x->OnRemoving();
}

void Lifecycle::DestroyNow(Object* o) {
  if (!o || !o->IsAlive()) return;
  // Not yet marked: a delayed or immediate removal, not an unload.
  if (!o->destroyed_) {
    WarnRemoving(*o);
    if (!o->IsAlive() || o->destroyed_) return;
  }
  // The whole subtree, parents before children: every OnDisable, then every OnDestroy,
  // then the objects go, children first. The list lives in doomed_ from `base` on:
  // callbacks may destroy other objects, which use the space above and give it back.
  const size_t base = doomed_.size();
  ForSubtree(*o, walk_, [&](Object& x) { doomed_.push_back(&x); });
  const size_t end = doomed_.size();
  for (size_t k = base; k < end; ++k) {
    Object* x = doomed_[k];
    x->destroyed_ = true;
    for (auto& c : x->components_) c->destroyed_ = true;
  }
  for (size_t k = base; k < end; ++k)
    for (size_t i = 0; i < doomed_[k]->components_.size(); ++i) TryDisable(*doomed_[k]->components_[i]);
  for (size_t k = base; k < end; ++k) {
    Object* x = doomed_[k];
    for (size_t i = 0; i < x->components_.size(); ++i)
      if (x->components_[i]->created_) x->components_[i]->OnDestroy();
  }
  // OnDestroy may have added objects under a doomed parent: those go too.
  doomed_.resize(base);
  ForSubtree(*o, walk_, [&](Object& x) { doomed_.push_back(&x); });
  for (size_t k = doomed_.size(); k-- > base;)
    for (System* s : systems_) s->ObjectDestroyed(*doomed_[k]);
  for (size_t k = doomed_.size(); k-- > base;) {
    Object* x = doomed_[k];
    for (auto& c : x->components_) {
      c->destroyed_ = true;
      ForgetComponent(*c);
    }
    // Only the subtree's root leaves a living parent; the rest go with theirs, so no
    // sibling list is searched once per child.
    if (x == o) x->transform_.DetachFromParent();
    else x->transform_.parent_ = nullptr;
    x->transform_.children_.clear();
    x->EndLife();
    objects_.Release(x);
  }
  doomed_.resize(base);
}

// ---------------------------------------------------------------- creation and activation

void Lifecycle::ObjectCreated(Object& o) {
  for (System* s : systems_) s->ObjectActivationChanged(o);
}

void Lifecycle::TryEnable(Component& c) {
  if (c.enabledState_ || !c.enabled_ || !c.created_ || c.destroyed_) return;
  if (!c.object_->activeInHierarchy()) return;
  c.enabledState_ = true;
  c.OnEnable();
}

void Lifecycle::TryDisable(Component& c) {
  if (!c.enabledState_) return;
  c.enabledState_ = false;
  c.OnDisable();
}

void Lifecycle::OnComponentAttached(Component* c, bool runCreation) {
  objects_.Register(c);
  if (!runCreation || !c->object_->activeInHierarchy()) return;
  c->created_ = true;
  c->OnCreate();
  TryEnable(*c);
}

void Lifecycle::Activate(const std::vector<Object*>& staged) {
  for (Object* o : staged) o->staged_ = false;
  for (Object* o : staged) {
    if (!o->IsAlive()) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) objects_.Register(o->components_[i].get());
  }
  for (Object* o : staged) {
    if (!o->IsAlive() || o->destroyed_) continue;
    for (System* s : systems_) s->ObjectActivationChanged(*o);
    if (!o->activeInHierarchy()) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->created_ || c->destroyed_) continue;
      c->created_ = true;
      c->OnCreate();
      // OnCreate may have deactivated or destroyed the object
      if (!o->IsAlive() || o->destroyed_) break;
      TryEnable(*c);
    }
  }
}

void Lifecycle::SendEnable(Object& o, bool enable) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.destroyed_) continue;
    if (enable) {
      if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
      }
      TryEnable(c);
    } else {
      TryDisable(c);
      scheduler_.OwnerDeactivated(c);
    }
  }
  std::vector<Transform*> kids = o.transform_.children_;
  for (Transform* k : kids) {
    Object& child = k->gameObject();
    if (child.activeSelf_ && !child.destroyed_ && child.IsAlive()) SendEnable(child, enable);
  }
}

void Lifecycle::ActivationChanged(Object& o, bool wasActive) {
  bool now = o.activeInHierarchy();
  if (now != wasActive && !o.destroyed_) SendEnable(o, now);
  for (System* s : systems_) s->ObjectActivationChanged(o);
}

void Lifecycle::ComponentEnabledChanged(Component& c) {
  if (c.enabled_) {
    TryEnable(c);
  } else {
    TryDisable(c);
  }
}

void Lifecycle::NotifyLayerChanged(Object& o) {
  for (System* s : systems_) s->LayerChanged(o);
}

void Lifecycle::SetApplicationPaused(bool paused) {
  if (appPaused_ == paused) return;
  appPaused_ = paused;
  const auto& list = objects_.components();
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c && c->created_ && !c->destroyed_) c->OnPause(paused);
  }
}

// ---------------------------------------------------------------- the frame

void Lifecycle::RunStarts() {
  // Index loop: OnStart may create objects, which then start in this same pass.
  const auto& list = objects_.list(ObjectRegistry::kNotStartedList);
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c || c->started_ || !c->created_ || c->destroyed_ || !c->enabledState_) continue;
    c->started_ = true;
    objects_.Started(c);
    c->OnStart();
  }
}

void Lifecycle::ForEachBehaviour(ObjectRegistry::List which, void (Component::*fn)()) {
  const auto& list = objects_.list(which);
  size_t n = list.size();  // those added now get their turn next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || !c->started_ || !c->enabledState_ || !c->IsAlive()) continue;
    (c->*fn)();
  }
}

void Lifecycle::RunFixedSteps() {
  time_.accumulator += static_cast<double>(time_.unscaledDeltaTime) * time_.timeScale;
  while (time_.accumulator + kStepSlack >= time_.fixedDeltaTime) {
    float dt = time_.fixedDeltaTime;
    time_.accumulator -= dt;
    ++time_.stepCount;
    time_.fixedTime += dt;
    time_.inFixedStep = true;
    ForEachBehaviour(ObjectRegistry::kStepList, &Component::OnStep);
    for (System* s : std::vector<System*>(systems_)) s->PhysicsStep(dt);
    time_.inFixedStep = false;
    scheduler_.RunAfterStep();
    RunStarts();
  }
  if (time_.accumulator < 0) time_.accumulator = 0;
}

void Lifecycle::RunFrame(double realSeconds) {
  double real = std::clamp(realSeconds, 0.0, static_cast<double>(time_.maximumDeltaTime));
  time_.unscaledDeltaTime = static_cast<float>(real);
  time_.deltaTime = static_cast<float>(real * time_.timeScale);
  time_.realTime += real;
  time_.time += real * time_.timeScale;
  ++time_.frameCount;

  // Over a copy: a hook may bring another service into being (a test's stand-in).
  for (System* s : std::vector<System*>(systems_)) s->FrameBegin();
  RunStarts();
  RunFixedSteps();
  RunStarts();
  ForEachBehaviour(ObjectRegistry::kUpdateList, &Component::OnUpdate);
  scheduler_.RunDue();
  ForEachBehaviour(ObjectRegistry::kLateUpdateList, &Component::OnLateUpdate);
  for (System* s : std::vector<System*>(systems_)) s->Draw();
  scheduler_.RunEndOfFrame();
  ProcessDestroyQueue(false);
  // The entries of what was removed leave the run lists in the frame that removed it.
  scheduler_.Compact();
}

}  // namespace engine
