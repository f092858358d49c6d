/*
 * Swaps scenes in a fixed order: resolve the name, build the new objects staged, unload the old
 * roots, record the new scene, activate. Queued requests wait in pending_ and then take the same
 * path as immediate loads, with the error logged instead of returned. Failures are reported only
 * before the unload starts.
 */
#include "engine/core/scene_control.hpp"

#include "engine/core/lifecycle.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object_registry.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/system.hpp"

namespace engine {

namespace {
// One pointer for every runtime. It starts as a constant null, so a static initialiser elsewhere
// can set it in whatever order.
const SceneFileLoader*& FileLoader() {
  static const SceneFileLoader* loader = nullptr;
  return loader;
}
}  // namespace

void SceneControl::SetFileLoader(const SceneFileLoader* loader) { FileLoader() = loader; }

// The text is copied because the view need not live until the load runs. A later request replaces
// an earlier one.
void SceneControl::LoadScene(std::string_view nameOrPath) { pending_ = Pending{std::string(nameOrPath), -1}; }

void SceneControl::LoadScene(int buildIndex) { pending_ = Pending{"", buildIndex}; }

void SceneControl::RunPendingLoad() {
  if (!pending_) return;
  Pending p = std::move(*pending_);
  // Cleared before the load, so a request made by a callback during the load stays queued for the
  // next call.
  pending_.reset();
  std::optional<std::string> err;
  if (p.buildIndex >= 0) {
    const auto& list = rt_.project().scenes();
    if (p.buildIndex < static_cast<int>(list.size())) {
      err = LoadSceneNow(list[p.buildIndex]);
    } else {
      err = "scene build index " + std::to_string(p.buildIndex) + " is not in the build list";
    }
  } else {
    err = LoadSceneNow(p.nameOrPath);
  }
  if (err) LogError(*err);
}

void SceneControl::DontDestroyOnLoad(Object* o) {
  if (!o) return;
  std::vector<Object*> stack{&o->transform().root()->gameObject()};
  while (!stack.empty()) {
    Object* x = stack.back();
    stack.pop_back();
    x->persistent_ = true;
    // Loaded scenes are numbered from 1, so 0 matches none of them.
    x->sceneId_ = 0;
    for (Transform* ch : x->transform().children()) stack.push_back(&ch->gameObject());
  }
}

void SceneControl::UnloadActiveScene() {
  for (System* s : rt_.systems()) s->SceneUnloading();
  // Weak handles: an OnDestroy may take another root with it.
  std::vector<Ref<Object>> doomed;
  for (auto& o : rt_.objects().objects())
    if (o && !o->persistent_ && !o->transform().parent() && !o->staged_) doomed.emplace_back(o.get());
  // All doomed roots carry the flag before the first OnDestroy runs.
  for (auto& o : doomed) o->destroyed_ = true;
  for (auto& o : doomed)
    if (o) rt_.lifecycle().DestroyNow(o.get());
  // Delayed removals of the old scene's objects die with them.
  rt_.lifecycle().DropDeadQueueEntries();
  rt_.objects().Compact();
}

std::optional<std::string> SceneControl::LoadSceneNow(std::string_view nameOrPath) {
  const SceneFileLoader* loader = FileLoader();
  if (!loader) return "cannot load scene \"" + std::string(nameOrPath) + "\": no scene loader is linked";
  std::string path, name, error;
  if (!loader->Resolve(rt_, nameOrPath, path, name, error)) return error;
  // Built staged first, so a broken file leaves the running scene untouched.
  std::vector<Object*> staged;
  if (!loader->Build(rt_, path, staged, error)) return error;
  UnloadActiveScene();
  // Recorded before Activate, so creation and enable steps already see the new scene as the active
  // one.
  active_.name = name;
  active_.path = path;
  active_.buildIndex = rt_.project().SceneBuildIndex(name);
  active_.id = nextId_++;
  for (Object* o : staged) o->sceneId_ = active_.id;
  rt_.lifecycle().Activate(staged);
  return std::nullopt;
}

}  // namespace engine
