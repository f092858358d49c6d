#pragma once
// The project settings file (assets/config/project.json): named layers, the scene build
// list and the sections other engine services read (physics layers' collision matrix,
// gravity). Missing or malformed parts fall back to defaults with one log line.

#include <array>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ProjectSettings {
 public:
  static constexpr int kLayerCount = 32;
  ProjectSettings();
  // Loads the file; on failure keeps the defaults and returns false.
  bool Load(const std::filesystem::path& file);
  void LoadFromJson(const nlohmann::json& j, const std::string& where);

  int NameToLayer(std::string_view name) const;  // -1 when unknown
  std::string LayerToName(int layer) const;      // "" when unnamed
  const std::vector<std::string>& scenes() const { return scenes_; }
  int SceneBuildIndex(std::string_view name) const;  // -1 when not in the list
  // The whole file, for services that read their own section.
  const nlohmann::json& raw() const { return raw_; }

 private:
  std::array<std::string, kLayerCount> layers_;
  std::vector<std::string> scenes_;
  nlohmann::json raw_ = nlohmann::json::object();
};

class Layers {
 public:
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  // Mask of the named layers; unknown names add nothing.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
