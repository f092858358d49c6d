/*
 * Reads layer names and the scene build list from JSON over built-in defaults, and answers lookups
 * by name and number. Load checks that the text is a JSON object before LoadFromJson changes
 * anything, so a failed load leaves the settings as they were. The static Layers calls go to the
 * settings of the current runtime, so one must be running.
 */
#include "engine/core/project_settings.hpp"

#include <fstream>
#include <iterator>

#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

ProjectSettings::ProjectSettings() {
  layers_[0] = "Default";
  layers_[1] = "TransparentFX";
  layers_[2] = "Ignore Raycast";
  layers_[4] = "Water";
  layers_[5] = "UI";
}

bool ProjectSettings::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    LogWarning("project settings " + file.string() + " not found; using defaults");
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  std::optional<nlohmann::json> j = ParseJsonText(text, "project settings " + file.string(), &why);
  if (!j) {
    LogError(why + "; using defaults");
    return false;
  }
  if (!j->is_object()) {
    LogError("project settings " + file.string() + ": expected a JSON object; using defaults");
    return false;
  }
  LoadFromJson(*j, file.string());
  return true;
}

void ProjectSettings::LoadFromJson(const nlohmann::json& j, const std::string& where) {
  // Kept whole even when a section below is rejected, as other services read their own parts of
  // it.
  raw_ = j;
  if (j.contains("layers")) {
    const auto& l = j["layers"];
    if (!l.is_object()) {
      LogError(where + ": /layers: expected an object of layer number to name");
    } else {
      for (auto it = l.begin(); it != l.end(); ++it) {
        int idx = -1;
        try {
          // A key that is not a number throws and leaves -1, which the range check below reports.
          idx = std::stoi(it.key());
        } catch (...) {
        }
        if (idx < 0 || idx >= kLayerCount || !it.value().is_string()) {
          LogError(where + ": /layers/" + it.key() + ": expected a layer number 0-31 with a name");
          continue;
        }
        // Layers the file does not mention keep their names, whereas a scenes array replaces the
        // whole list.
        layers_[idx] = it.value().get<std::string>();
      }
    }
  }
  if (j.contains("scenes")) {
    const auto& s = j["scenes"];
    if (!s.is_array()) {
      LogError(where + ": /scenes: expected an array of scene names");
    } else {
      scenes_.clear();
      for (const auto& e : s)
        if (e.is_string()) scenes_.push_back(e.get<std::string>());
    }
  }
}

int ProjectSettings::NameToLayer(std::string_view name) const {
  // Unnamed layers are skipped, so an empty name gives -1; when two layers share a name the lower
  // number wins.
  for (int i = 0; i < kLayerCount; ++i)
    if (!layers_[i].empty() && layers_[i] == name) return i;
  return -1;
}

std::string ProjectSettings::LayerToName(int layer) const {
  if (layer < 0 || layer >= kLayerCount) return "";
  return layers_[layer];
}

int ProjectSettings::SceneBuildIndex(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i] == name) return static_cast<int>(i);
  return -1;
}

int Layers::NameToLayer(std::string_view name) { return Runtime::Current().project().NameToLayer(name); }
std::string Layers::LayerToName(int layer) { return Runtime::Current().project().LayerToName(layer); }
uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    // With the built-in names, "Default" (0) and "UI" (5) give 1 | 32 = 33. The unsigned 1 keeps a
    // shift by 31 well defined.
    if (l >= 0) m |= 1u << l;
  }
  return m;
}

}  // namespace engine
