#pragma once
// The active scene of a runtime: loads queued for the end of the frame, loads now,
// and the objects that survive loads. Reading and building scene files belongs to the
// scene layer above; it hands its file loader in (SetFileLoader) when it is linked.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;
class Runtime;

struct SceneInfo {
  std::string name;
  std::string path;
  int buildIndex = -1;
  int id = 0;  // changes with every load
};

// Finds and builds scene files (engine/scene provides the one the engine uses).
class SceneFileLoader {
 public:
  virtual ~SceneFileLoader() = default;
  // Finds the file for a build-list name or a path; on failure sets error.
  virtual bool Resolve(Runtime& rt, std::string_view nameOrPath, std::string& path, std::string& name,
                       std::string& error) const = 0;
  // Builds every object of the file, staged; on failure removes what it built.
  virtual bool Build(Runtime& rt, const std::string& path, std::vector<Object*>& staged,
                     std::string& error) const = 0;
};

class SceneControl {
 public:
  explicit SceneControl(Runtime& rt) : rt_(rt) {}
  SceneControl(const SceneControl&) = delete;
  SceneControl& operator=(const SceneControl&) = delete;

  // The scene layer's loader (set once, from its static initialiser).
  static void SetFileLoader(const SceneFileLoader* loader);

  // Queues a load for the end of the frame. Names resolve through the build list in
  // the project settings; a name ending in .json (or with a slash) is a file path.
  void LoadScene(std::string_view nameOrPath);
  void LoadScene(int buildIndex);
  // Loads now, replacing the active scene. On failure returns the error text and keeps
  // the current scene.
  std::optional<std::string> LoadSceneNow(std::string_view nameOrPath);
  // Runs a queued load, if any (the end of the frame). A failure is logged.
  void RunPendingLoad();
  const SceneInfo& activeScene() const { return active_; }
  bool loadPending() const { return pending_.has_value(); }

  // The object's whole tree (from its root) survives scene loads.
  void DontDestroyOnLoad(Object* o);

 private:
  struct Pending {
    std::string nameOrPath;
    int buildIndex = -1;
  };
  void UnloadActiveScene();

  Runtime& rt_;
  SceneInfo active_;
  std::optional<Pending> pending_;
  int nextId_ = 1;
};

}  // namespace engine
