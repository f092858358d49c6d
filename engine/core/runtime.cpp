/*
 * Holds the objects, components, services and clock of one running engine and drives them frame by
 * frame. Objects enter through CreateObject, or staged from a scene loader and then through
 * Activate; flags on each component (created_, enabledState_, started_, destroyed_) decide which
 * hooks it may still get. Frame runs starts, fixed steps, updates, due scheduler work, late
 * updates and drawing, then carries out queued removals and a pending scene change. Removal
 * empties slots in components_ and objects_ instead of erasing them, so index loops stay valid
 * while hooks run, and Compact closes the gaps afterwards.
 */
#include "engine/core/runtime.hpp"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/scene/scene_loader.hpp"

namespace engine {

namespace {
Runtime* g_current = nullptr;
// Float frame times summed over many frames drift by ~1e-9 per frame; without slack a
// frame that owes exactly one step could run none.
constexpr double kStepSlack = 1e-7;

// RICOSHOT_ASSETS wins; then the source tree the build came from; then an installed
// layout beside the executable (bin/../share/ricoshot/assets).
std::filesystem::path FindAssetsDir() {
  namespace fs = std::filesystem;
  // An empty variable counts as unset; a set one is taken without checking that the directory
  // exists.
  if (const char* env = std::getenv("RICOSHOT_ASSETS"); env && *env) return env;
  std::error_code ec;
  if (fs::is_directory(RICOSHOT_ASSETS_DIR, ec)) return RICOSHOT_ASSETS_DIR;
  // Where this link can't be read, ec is set and the installed layouts are skipped.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For /opt/game/bin/app this tries /opt/game/share/ricoshot/assets, then /opt/game/bin/assets.
    for (fs::path candidate : {exe.parent_path().parent_path() / "share" / "ricoshot" / "assets",
                               exe.parent_path() / "assets"})
      if (fs::is_directory(candidate, ec)) return candidate;
  }
  return RICOSHOT_ASSETS_DIR;
}
}  // namespace

Runtime::Runtime()
    : project_(std::make_unique<ProjectSettings>()), scheduler_(std::make_unique<Scheduler>()) {
  // Runtimes nest: the newest is current, and its destructor brings back the one before, so they
  // must end in reverse order of creation.
  previous_ = g_current;
  g_current = this;
  SetAssetsDir(FindAssetsDir());
}

Runtime::~Runtime() {
  // Everything goes, persistent objects too, with their OnDisable/OnDestroy.
  for (System* s : systemOrder_) s->SceneUnloading();
  // Marking everything first makes DestroyNow skip OnRemoving, which is not sent on shutdown.
  for (auto& o : objects_)
    if (o) o->destroyed_ = true;
  std::vector<Object*> roots;
  for (auto& o : objects_)
    if (o && !o->transform_.parent_) roots.push_back(o.get());
  for (Object* r : roots) DestroyNow(r);
  // Only now, since DestroyNow reports to the scheduler and to the services for every object it
  // removes.
  scheduler_.reset();
  systemOrder_.clear();
  systems_.clear();
  // Last, so that the hooks run above still find this runtime through Current.
  g_current = previous_;
}

Runtime& Runtime::Current() {
  if (!g_current) {
    // Game code reached the engine with none running: a programming error, but a clear
    // message beats a null dereference.
    LogError("no engine runtime is running");
    std::abort();
  }
  return *g_current;
}

bool Runtime::HasCurrent() { return g_current != nullptr; }

ProjectSettings& Runtime::project() { return *project_; }

void Runtime::SetAssetsDir(std::filesystem::path dir) {
  assetsDir_ = std::move(dir);
  // A fresh object, so no name from an earlier directory lingers. References obtained from
  // project() before this call dangle.
  project_ = std::make_unique<ProjectSettings>();
  auto file = assetsDir_ / "config" / "project.json";
  if (std::filesystem::exists(file)) project_->Load(file);
}

void Runtime::AddSystem(std::type_index key, std::unique_ptr<System> sys) {
  System* raw = sys.get();
  systems_.emplace(key, std::move(sys));
  // A plain pointer to what systems_ owns, so a key may be added only once. The stable sort keeps
  // services of equal Order in the order they were added.
  systemOrder_.push_back(raw);
  std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                   [](System* a, System* b) { return a->Order() < b->Order(); });
}

// ---------------------------------------------------------------- objects

Object* Runtime::NewObject(std::string name, Transform* parent, bool staged) {
  std::unique_ptr<Object> o(new Object());
  Object* raw = o.get();
  raw->name_ = std::move(name);
  raw->staged_ = staged;
  // Staged objects get the old scene's id here; LoadSceneNow stamps them again once the new scene
  // has one.
  raw->sceneId_ = activeScene_.id;
  if (parent) {
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
    raw->transform_.MarkDirty();
    // Id 0 marks objects that belong to no scene, as in DontDestroyOnLoad.
    if (parent->gameObject().persistent_) raw->sceneId_ = 0;
  }
  objects_.push_back(std::move(o));
  return raw;
}

Object* Runtime::CreateObject(std::string name, Transform* parent) {
  Object* o = NewObject(std::move(name), parent, false);
  // Staged objects are not announced until Activate; this one is live at once.
  for (System* s : systemOrder_) s->ObjectActivationChanged(*o);
  return o;
}

void Runtime::Destroy(Object* o, float delaySeconds) {
  if (!o || !o->IsAlive()) return;
  if (delaySeconds > 0) {
    // Not marked yet: until the delay is over the object stays visible to the finders, and an
    // undelayed Destroy can still overtake this entry.
    destroyQueue_.push_back({Ref<Object>(o), {}, time_.time + delaySeconds});
    return;
  }
  if (o->destroyed_) return;
  WarnRemoving(*o);
  // An OnRemoving handler may have destroyed the object itself; it must not be queued twice.
  if (o->destroyed_ || !o->IsAlive()) return;
  // Marked now (finders skip it), removed at the end of the frame.
  std::function<void(Object&)> mark = [&](Object& x) {
    x.destroyed_ = true;
    for (auto& c : x.components_) c->destroyed_ = true;
    for (Transform* ch : x.transform_.children_) mark(ch->gameObject());
  };
  mark(*o);
  destroyQueue_.push_back({Ref<Object>(o), {}, time_.time});
}

void Runtime::Destroy(Component* c, float delaySeconds) {
  if (!c || !c->IsAlive()) return;
  // The mark hides the component from Live and bars a new OnEnable; OnDisable and OnDestroy wait
  // for the queue. No OnRemoving is sent for a single component.
  if (delaySeconds <= 0) c->destroyed_ = true;
  destroyQueue_.push_back({{}, Ref<Component>(c), time_.time + std::max(0.0f, delaySeconds)});
}

void Runtime::DestroyImmediate(Object* o) {
  if (!o || !o->IsAlive()) return;
  // The object is gone when this returns, so the caller's pointer must not be used again. One
  // already marked by Destroy gets no second OnRemoving.
  DestroyNow(o);
}

void Runtime::DontDestroyOnLoad(Object* o) {
  if (!o) return;
  // The whole tree is kept, not just o, because an unload looks at roots only and takes their
  // children along.
  Object& root = o->transform_.root()->gameObject();
  std::function<void(Object&)> mark = [&](Object& x) {
    x.persistent_ = true;
    x.sceneId_ = 0;
    for (Transform* ch : x.transform_.children_) mark(ch->gameObject());
  };
  mark(root);
}

void Runtime::ProcessDestroyQueue(bool all) {
  // Entries added while destroying (OnDestroy destroying others) are handled in turn.
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    PendingDestroy& p = destroyQueue_[i];
    // With all set, due times are ignored. Otherwise an entry due at 2.5 stays queued while the
    // time is 2.4.
    if (!all && p.at > time_.time + kStepSlack) continue;
    Object* o = p.object.get();
    Component* c = p.component.get();
    // The entry is emptied before any hook runs: a hook may queue more removals, which can move
    // the vector's storage and leave p dangling. That is why o and c were copied out.
    p.object.reset();
    p.component.reset();
    p.at = -1;  // done
    if (o) DestroyNow(o);
    if (c) DestroyComponentNow(c);
  }
  std::erase_if(destroyQueue_, [](const PendingDestroy& p) { return p.at < 0; });
}

void Runtime::DestroyComponentNow(Component* c) {
  if (!c || !c->IsAlive()) return;
  c->destroyed_ = true;
  TryDisable(*c);
  // OnDestroy pairs with OnCreate: a component that never became active gets neither.
  if (c->created_) c->OnDestroy();
  scheduler_->OwnerGone(*c);
  Object& o = *c->object_;
  auto it = std::find_if(o.components_.begin(), o.components_.end(),
                         [c](auto& p) { return p.get() == c; });
  if (it == o.components_.end()) return;
  // Emptied rather than erased, because a loop over components_ may be running further up the
  // stack.
  for (auto& slot : components_)
    if (slot == c) slot = nullptr;
  needsCompact_ = true;
  // Keeps the component in memory until the end of this function, so EndLife can empty the handles
  // to it first.
  std::unique_ptr<Component> doomed = std::move(*it);
  o.components_.erase(it);
  doomed->EndLife();
}

void Runtime::WarnRemoving(Object& o) {
  // Collected first: a handler may move objects out of the subtree.
  std::vector<Ref<Component>> heard;
  std::function<void(Object&)> collect = [&](Object& x) {
    for (auto& c : x.components_)
      if (c->created_ && !c->destroyed_) heard.emplace_back(c.get());
    for (Transform* ch : x.transform_.children_) collect(ch->gameObject());
  };
  collect(o);
  // The handle and the second destroyed_ test skip components that an earlier handler removed or
  // queued.
  for (Ref<Component>& c : heard)
    if (Component* x = c.get(); x && !x->destroyed_) x->OnRemoving();
}

void Runtime::DestroyNow(Object* o) {
  if (!o || !o->IsAlive()) return;
  // Not yet marked: a delayed or immediate removal, not an unload.
  if (!o->destroyed_) {
    WarnRemoving(*o);
    // If a handler marked the object, it already waits on the destroy queue, which will finish the
    // removal.
    if (!o->IsAlive() || o->destroyed_) return;
  }
  // The whole subtree, parents before children: every OnDisable, then every OnDestroy,
  // then the objects go, children first.
  std::vector<Object*> tree;
  std::function<void(Object&)> collect = [&](Object& x) {
    tree.push_back(&x);
    for (Transform* ch : x.transform_.children_) collect(ch->gameObject());
  };
  collect(*o);
  // The whole subtree is marked before the first hook, so no hook can enable one of these
  // components again or find it through the finders.
  for (Object* x : tree) {
    x->destroyed_ = true;
    for (auto& c : x->components_) c->destroyed_ = true;
  }
  // The size is read anew on each turn, since a hook may attach further components.
  for (Object* x : tree)
    for (size_t i = 0; i < x->components_.size(); ++i) TryDisable(*x->components_[i]);
  for (Object* x : tree)
    for (size_t i = 0; i < x->components_.size(); ++i)
      if (x->components_[i]->created_) x->components_[i]->OnDestroy();
  // A tree A(B(D), C) is collected as A, B, D, C and freed as C, D, B, A, so a parent still exists
  // when its child detaches.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    Object* x = *it;
    // Services hear of it while the object and its components are still in memory.
    for (System* s : systemOrder_) s->ObjectDestroyed(*x);
    for (auto& c : x->components_) {
      scheduler_->OwnerGone(*c);
      for (auto& slot : components_)
        if (slot == c.get()) slot = nullptr;
      c->EndLife();
    }
    x->transform_.DetachFromParent();
    x->EndLife();
    for (auto& slot : objects_)
      if (slot.get() == x) {
        // Frees the object; x dangles from here on.
        slot.reset();
        break;
      }
  }
  needsCompact_ = true;
}

void Runtime::Compact() {
  if (!needsCompact_) return;
  // Erasing keeps the remaining components in creation order. It shifts positions, so this must
  // not run inside a loop over components_.
  std::erase(components_, nullptr);
  std::erase_if(objects_, [](auto& o) { return o == nullptr; });
  needsCompact_ = false;
}

std::vector<Object*> Runtime::Roots() const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (o && !o->destroyed_ && !o->staged_ && !o->transform_.parent_) out.push_back(o.get());
  return out;
}

std::vector<Object*> Runtime::AllObjects(bool includeInactive) const {
  std::vector<Object*> out;
  // Starting from Roots leaves out whole trees whose root is staged or queued for destruction.
  for (Object* r : Roots())
    r->VisitSubtree(includeInactive, [&](const Object& x) {
      out.push_back(const_cast<Object*>(&x));
      return true;
    });
  return out;
}

Object* Runtime::FindObject(std::string_view name) const {
  // Builds the full list of active objects on each call, so the cost grows with the scene. The
  // first match in that list wins.
  for (Object* o : AllObjects(false))
    if (o->name() == name) return o;
  return nullptr;
}

Object* Runtime::FindWithTag(std::string_view tag) const {
  for (Object* o : AllObjects(false))
    if (o->tag() == tag) return o;
  return nullptr;
}

std::vector<Object*> Runtime::FindAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (Object* o : AllObjects(false))
    if (o->tag() == tag) out.push_back(o);
  return out;
}

bool Runtime::Live(const Component* c, bool includeInactive) {
  if (!c || c->destroyed_ || !c->registered_) return false;
  const Object& o = *c->object_;
  if (o.destroyed_ || o.staged_) return false;
  return includeInactive || o.activeInHierarchy();
}

// ---------------------------------------------------------------- lifecycle

void Runtime::Register(Component* c) {
  // A second entry would give the component its per-frame hooks twice.
  if (c->registered_) return;
  c->registered_ = true;
  components_.push_back(c);
}

void Runtime::TryEnable(Component& c) {
  if (c.enabledState_ || !c.enabled_ || !c.created_ || c.destroyed_) return;
  if (!c.object_->activeInHierarchy()) return;
  // Set before the hook, so that an OnEnable which switches its own component off gets a matching
  // OnDisable. enabledState_ thus keeps the two hooks strictly alternating.
  c.enabledState_ = true;
  c.OnEnable();
}

void Runtime::TryDisable(Component& c) {
  if (!c.enabledState_) return;
  c.enabledState_ = false;
  c.OnDisable();
}

void Runtime::OnComponentAttached(Component* c, bool runCreation) {
  Register(c);
  // A component on an inactive object is only registered; its OnCreate comes from SendEnable when
  // the object first becomes active.
  if (!runCreation || !c->object_->activeInHierarchy()) return;
  c->created_ = true;
  c->OnCreate();
  TryEnable(*c);
}

void Runtime::Activate(const std::vector<Object*>& staged) {
  // Unstaging and registering cover the whole batch before any OnCreate runs, so the first
  // object's hooks can already find components of the last.
  for (Object* o : staged) o->staged_ = false;
  for (Object* o : staged) {
    if (!o->IsAlive()) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) Register(o->components_[i].get());
  }
  for (Object* o : staged) {
    if (!o->IsAlive() || o->destroyed_) continue;
    for (System* s : systemOrder_) s->ObjectActivationChanged(*o);
    // Services were told above even of inactive objects, but hooks wait until the object is
    // activated.
    if (!o->activeInHierarchy()) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // An OnCreate earlier in the batch may have activated this object, and SendEnable then
      // created its components.
      if (c->created_ || c->destroyed_) continue;
      c->created_ = true;
      c->OnCreate();
      // OnCreate may have deactivated or destroyed the object
      if (!o->IsAlive() || o->destroyed_) break;
      TryEnable(*c);
    }
  }
}

void Runtime::SendEnable(Object& o, bool enable) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.destroyed_) continue;
    if (enable) {
      if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
      }
      // Checks activity again, so no OnEnable follows an OnCreate that switched the object off.
      TryEnable(c);
    } else {
      TryDisable(c);
      scheduler_->OwnerDeactivated(c);
    }
  }
  // A copy, since hooks may change the list of children during the walk.
  std::vector<Transform*> kids = o.transform_.children_;
  for (Transform* k : kids) {
    Object& child = k->gameObject();
    // A child switched off on its own was inactive before and stays so, along with everything
    // below it.
    if (child.activeSelf_ && !child.destroyed_ && child.IsAlive()) SendEnable(child, enable);
  }
}

void Runtime::ActivationChanged(Object& o, bool wasActive) {
  bool now = o.activeInHierarchy();
  // wasActive is the state before the change. Switching an object on under an inactive parent
  // changes nothing in the hierarchy, so no hooks run, yet services are still told.
  if (now != wasActive && !o.destroyed_) SendEnable(o, now);
  for (System* s : systemOrder_) s->ObjectActivationChanged(o);
}

void Runtime::ComponentEnabledChanged(Component& c) {
  if (c.enabled_) {
    TryEnable(c);
  } else {
    TryDisable(c);
  }
}

void Runtime::NotifyLayerChanged(Object& o) {
  for (System* s : systemOrder_) s->LayerChanged(o);
}

void Runtime::SetApplicationPaused(bool paused) {
  if (appPaused_ == paused) return;
  appPaused_ = paused;
  // Components added by a handler are not told. Disabled ones are, provided they have had
  // OnCreate.
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->created_ && !c->destroyed_) c->OnPause(paused);
  }
}

void Runtime::RunStarts() {
  // Index loop: OnStart may create objects, which then start in this same pass.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    // One that is not enabled yet is passed over and gets its OnStart from a later call, once it
    // is.
    if (!c || c->started_ || !c->created_ || c->destroyed_ || !c->enabledState_) continue;
    c->started_ = true;
    c->OnStart();
  }
}

void Runtime::ForEachBehaviour(void (Component::*fn)()) {
  size_t n = components_.size();  // those added now get their turn next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    // The started_ test guarantees that OnStart comes before any per-frame hook. Slots emptied
    // during the loop read as null.
    if (!c || !c->started_ || !c->enabledState_ || !c->IsAlive()) continue;
    (c->*fn)();
  }
}

void Runtime::RunFixedSteps() {
  // With a fixedDeltaTime of 0.02, a 0.05 s frame at scale 1 runs two steps and carries 0.01 over.
  // A timeScale of 0 adds nothing. fixedDeltaTime must be above zero, or the loop would not end.
  time_.accumulator += static_cast<double>(time_.unscaledDeltaTime) * time_.timeScale;
  while (time_.accumulator + kStepSlack >= time_.fixedDeltaTime) {
    float dt = time_.fixedDeltaTime;
    time_.accumulator -= dt;
    ++time_.stepCount;
    time_.fixedTime += dt;
    time_.inFixedStep = true;
    ForEachBehaviour(&Component::OnStep);
    for (System* s : std::vector<System*>(systemOrder_)) s->PhysicsStep(dt);
    time_.inFixedStep = false;
    scheduler_->RunAfterStep();
    // Components created during this step are started now, so they take part in the next step of
    // the same frame.
    RunStarts();
  }
  // The slack can let a step run slightly early, at 0.01999999 for 0.02 say; the tiny negative
  // rest is dropped.
  if (time_.accumulator < 0) time_.accumulator = 0;
}

void Runtime::Frame(double realSeconds) {
  inFrame_ = true;
  // With a maximum of 0.1, a stall of 2 s counts as 0.1, which bounds the fixed steps one frame
  // can owe. A negative time counts as 0.
  double real = std::clamp(realSeconds, 0.0, static_cast<double>(time_.maximumDeltaTime));
  time_.unscaledDeltaTime = static_cast<float>(real);
  time_.deltaTime = static_cast<float>(real * time_.timeScale);
  time_.realTime += real;
  time_.time += real * time_.timeScale;
  ++time_.frameCount;

  // Over a copy: a service's hook may bring another service into being (a button's
  // click handler playing the first sound of a scene).
  for (System* s : std::vector<System*>(systemOrder_)) s->FrameBegin();
  RunStarts();
  RunFixedSteps();
  // Catches components enabled since the last pass, so that they get OnUpdate in this frame.
  RunStarts();
  ForEachBehaviour(&Component::OnUpdate);
  scheduler_->RunDue();
  ForEachBehaviour(&Component::OnLateUpdate);
  for (System* s : std::vector<System*>(systemOrder_)) s->Draw();
  scheduler_->RunEndOfFrame();
  // After drawing and the scheduler, so objects destroyed during the frame stay in memory until
  // its hooks are done.
  ProcessDestroyQueue(false);

  if (pendingScene_) {
    // Taken out first: a LoadScene called by a hook during the load is then kept for the next
    // frame instead of being cleared.
    PendingScene p = std::move(*pendingScene_);
    pendingScene_.reset();
    std::optional<std::string> err;
    if (p.buildIndex >= 0) {
      const auto& list = project_->scenes();
      if (p.buildIndex < static_cast<int>(list.size())) {
        err = LoadSceneNow(list[p.buildIndex]);
      } else {
        err = "scene build index " + std::to_string(p.buildIndex) + " is not in the build list";
      }
    } else {
      err = LoadSceneNow(p.nameOrPath);
    }
    // A failed load is only logged, and the running scene goes on.
    if (err) LogError(*err);
  }
  Compact();
  inFrame_ = false;
}

// ---------------------------------------------------------------- scenes

void Runtime::LoadScene(std::string_view nameOrPath) {
  // Only noted here; Frame loads it after the removals. A later call in the same frame replaces
  // this one.
  pendingScene_ = PendingScene{std::string(nameOrPath), -1};
}

void Runtime::LoadScene(int buildIndex) { pendingScene_ = PendingScene{"", buildIndex}; }

void Runtime::UnloadActiveScene() {
  for (System* s : systemOrder_) s->SceneUnloading();
  std::vector<Object*> doomed;
  // Staged roots are spared because they are the incoming scene, which LoadSceneNow has already
  // built.
  for (auto& o : objects_)
    if (o && !o->persistent_ && !o->transform_.parent_ && !o->staged_) doomed.push_back(o.get());
  // The mark makes DestroyNow treat this as an unload and send no OnRemoving.
  for (Object* o : doomed) o->destroyed_ = true;
  for (Object* o : doomed) DestroyNow(o);
  // Delayed removals of the old scene's objects die with them.
  std::erase_if(destroyQueue_, [](PendingDestroy& p) { return !p.object && !p.component; });
  Compact();
}

std::optional<std::string> Runtime::LoadSceneNow(std::string_view nameOrPath) {
  SceneLoader loader(*this);
  std::string path;
  std::string name;
  if (!loader.ResolveScene(nameOrPath, path, name)) return loader.error();
  // Built staged first, so a broken file leaves the running scene untouched.
  std::vector<Object*> staged;
  if (!loader.BuildSceneFile(path, staged)) return loader.error();
  UnloadActiveScene();
  activeScene_.name = name;
  activeScene_.path = path;
  // This is -1 for a scene outside the build list, which can still be loaded by name or path.
  activeScene_.buildIndex = project_->SceneBuildIndex(name);
  activeScene_.id = nextSceneId_++;
  for (Object* o : staged) o->sceneId_ = activeScene_.id;
  // Last, so that OnCreate and OnEnable of the new objects already see the new active scene.
  Activate(staged);
  return std::nullopt;
}

}  // namespace engine
