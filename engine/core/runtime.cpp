#include "engine/core/runtime.hpp"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/core/scheduler.hpp"

namespace engine {

namespace {
Runtime* g_current = nullptr;

// RICOSHOT_ASSETS wins; then the source tree the build came from; then an installed
// layout beside the executable (bin/../share/ricoshot/assets).
std::filesystem::path FindAssetsDir() {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("RICOSHOT_ASSETS"); env && *env) return env;
  std::error_code ec;
  if (fs::is_directory(RICOSHOT_ASSETS_DIR, ec)) return RICOSHOT_ASSETS_DIR;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path candidate : {exe.parent_path().parent_path() / "share" / "ricoshot" / "assets",
                               exe.parent_path() / "assets"})
      if (fs::is_directory(candidate, ec)) return candidate;
  }
  return RICOSHOT_ASSETS_DIR;
}

std::vector<ServiceFactory>& Factories() {
  static std::vector<ServiceFactory> list;
  return list;
}
}  // namespace

void ServiceRegistry::Declare(ServiceFactory factory) {
  auto& list = Factories();
  auto at = std::lower_bound(list.begin(), list.end(), factory.name,
                             [](const ServiceFactory& f, const std::string& n) { return f.name < n; });
  list.insert(at, std::move(factory));
}

const std::vector<ServiceFactory>& ServiceRegistry::All() { return Factories(); }

Runtime::Runtime()
    : project_(std::make_unique<ProjectSettings>()),
      scheduler_(std::make_unique<Scheduler>()),
      objects_(std::make_unique<ObjectRegistry>()),
      lifecycle_(std::make_unique<Lifecycle>(*objects_, *scheduler_, time_, systemOrder_)),
      scenes_(std::make_unique<SceneControl>(*this)) {
  previous_ = g_current;
  g_current = this;
  SetAssetsDir(FindAssetsDir());
}

Runtime::~Runtime() {
  // Everything goes, persistent objects too, with their OnDisable/OnDestroy.
  for (System* s : systemOrder_) s->SceneUnloading();
  lifecycle_->DestroyAll();
  scheduler_.reset();
  // Services go in the reverse of their phase order: the earliest (input, stored
  // settings) outlive the rest.
  for (auto it = systemOrder_.rbegin(); it != systemOrder_.rend(); ++it) {
    for (auto s = systems_.begin(); s != systems_.end(); ++s)
      if (s->second.get() == *it) {
        systems_.erase(s);
        break;
      }
  }
  systemOrder_.clear();
  systems_.clear();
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
  project_ = std::make_unique<ProjectSettings>();
  auto file = assetsDir_ / "config" / "project.json";
  if (std::filesystem::exists(file)) project_->Load(file);
  for (System* s : systemOrder_) s->ProjectChanged();
}

void Runtime::StartServices() {
  for (const ServiceFactory& f : ServiceRegistry::All()) {
    if (systems_.contains(f.type)) continue;
    AddSystem(f.type, f.make(*this));
  }
}

void Runtime::AddSystem(std::type_index key, std::unique_ptr<System> sys) {
  System* raw = sys.get();
  raw->runtime_ = this;
  systems_.emplace(key, std::move(sys));
  systemOrder_.push_back(raw);
  std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                   [](System* a, System* b) { return a->Order() < b->Order(); });
}

Object* Runtime::NewObject(std::string name, Transform* parent, bool staged) {
  return objects_->NewObject(std::move(name), parent, staged, scenes_->activeScene().id);
}

Object* Runtime::CreateObject(std::string name, Transform* parent) {
  Object* o = NewObject(std::move(name), parent, false);
  lifecycle_->ObjectCreated(*o);
  return o;
}

void Runtime::Frame(double realSeconds) {
  lifecycle_->SetInFrame(true);
  lifecycle_->RunFrame(realSeconds);
  scenes_->RunPendingLoad();
  objects_->Compact();
  lifecycle_->SetInFrame(false);
}

}  // namespace engine
