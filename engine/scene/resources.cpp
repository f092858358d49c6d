/*
 * Loads templates and texts from the asset folder. LoadTemplate checks the name, looks in the
 * cache, then tries candidate files and parses the first that exists through ReadJsonFile;
 * LoadText reads its file anew on each call. Errors are handed back through an optional string,
 * not logged.
 */
#include "engine/scene/resources.hpp"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/json_text.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

namespace {
struct Cached {
  std::shared_ptr<const nlohmann::json> data;
  std::string file;
};
std::map<std::string, Cached>& Cache() {
  // Built on first use, so it is ready even if called while other statics are being initialised.
  static std::map<std::string, Cached> cache;
  return cache;
}

// Template fields of the core layer resolve names through this store.
const bool kLookupSet = [] {
  // Runs during static initialisation; the bool exists only to give this call a place to run.
  SetTemplateLookup(&Resources::LoadTemplate);
  return true;
}();

// Names are relative asset paths: no absolute paths or climbing out of assets/.
bool SafeRelative(const std::string& name) {
  if (name.empty() || name[0] == '/' ) return false;
  std::filesystem::path p(name);
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}
}  // namespace

std::shared_ptr<const nlohmann::json> ReadJsonFile(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": file not found";
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  auto doc = ParseJsonText(ss.str(), file.string(), error);
  if (!doc) return nullptr;
  return std::make_shared<const nlohmann::json>(std::move(*doc));
}

std::filesystem::path Resources::AssetPath(const std::string& relative) {
  return Runtime::Current().assetsDir() / relative;
}

Template Resources::LoadTemplate(const std::string& name, std::string* error) {
  if (!SafeRelative(name)) {
    if (error) *error = "template name \"" + name + "\" is not a relative asset name";
    return {};
  }
  // The key holds the asset folder and the name as given, so "Popup" and "Popup.json" get separate
  // entries for the same file.
  std::string key = (Runtime::Current().assetsDir() / name).string();
  auto it = Cache().find(key);
  // A hit does not look at the disk: a changed file is seen only after ClearCache.
  if (it != Cache().end()) return Template(name, it->second.data, it->second.file);

  std::vector<std::filesystem::path> candidates;
  std::string file = name.ends_with(".json") ? name : name + ".json";
  if (name.find('/') != std::string::npos) {
    candidates.push_back(AssetPath(file));
  } else {
    candidates.push_back(AssetPath("templates/" + file));
    candidates.push_back(AssetPath("levels/" + file));
  }
  for (const auto& c : candidates) {
    if (!std::filesystem::exists(c)) continue;
    auto data = ReadJsonFile(c, error);
    // The first file that exists decides. A malformed one in templates/ is an error, and levels/
    // is not tried instead.
    if (!data) return {};
    if (!data->is_object()) {
      if (error) *error = c.string() + ": a template is one object description (a JSON object)";
      return {};
    }
    // Only good templates are cached, so a missing or malformed file is tried again on the next
    // call.
    Cache()[key] = Cached{data, c.string()};
    return Template(name, data, c.string());
  }
  if (error) *error = "template \"" + name + "\" not found (looked for " + candidates.front().string() + ")";
  return {};
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
  if (!SafeRelative(name)) return std::nullopt;
  std::ifstream in(AssetPath(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Resources::ClearCache() { Cache().clear(); }

}  // namespace engine
