#pragma once
// Builds objects from scene and template JSON (format: docs/scene-format.md).
// Everything is built staged (no callbacks) and references are resolved before the
// caller activates the tree, so a broken file never leaves half a scene behind.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/core/template.hpp"

namespace engine {

class Runtime;
class Object;
class Transform;

class SceneLoader {
 public:
  explicit SceneLoader(Runtime& rt) : rt_(rt) {}

  // Finds the scene file for a build-list name or a path; sets path and name.
  bool ResolveScene(std::string_view nameOrPath, std::string& path, std::string& name);
  // Builds every object of a scene file, staged; on failure removes what it built.
  bool BuildSceneFile(const std::string& path, std::vector<Object*>& staged);
  bool BuildScene(const Json& scene, const std::string& file, std::vector<Object*>& staged);
  // Builds one template copy under parent, staged. Returns its root or null.
  Object* BuildTemplate(const Template& t, Transform* parent, std::vector<Object*>& staged);

  const std::string& error() const { return error_; }

 private:
  struct Scope;
  Object* BuildEntry(const Json& entry, Transform* parent, Scope& scope, const std::string& jpath,
                     int depth);
  void ApplyObjectKeys(Object& o, const Json& entry, const Scope& scope, const std::string& jpath,
                       bool isTemplateRoot);
  void AddComponents(Object& o, const Json& list, Scope& scope, const std::string& jpath);
  void ApplyFields(Component& c, const Json& entry, Scope& scope, const std::string& jpath, bool skipReserved);
  void ApplyOverrides(Object& root, const Json& overrides, Scope& scope, const std::string& jpath);
  void Fail(const std::string& message);
  void Abandon(std::vector<Object*>& staged);

  Runtime& rt_;
  std::string file_;
  std::string error_;
  std::vector<Object*>* staged_ = nullptr;
  int nesting_ = 0;  // objects open in BuildEntry, templates included
};

}  // namespace engine
