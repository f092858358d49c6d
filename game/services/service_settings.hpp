#pragma once
// Settings files of the services (assets/config/ads.json, assets/config/services.json):
// one JSON object each, read once per assets folder. A missing or malformed file, or a
// member of the wrong type, gives one log line; the value in code then stands.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace game {

class ServiceSettings {
 public:
  static constexpr const char* kAdsFile = "config/ads.json";
  static constexpr const char* kServicesFile = "config/services.json";

  // The file's object (an empty object when it cannot be used).
  static const nlohmann::json& File(const std::string& relative);
  // The object under `section` of the file (empty when absent; logged when not an object).
  static const nlohmann::json& Section(const std::string& relative, const std::string& section);
  // Forgets what was read (tests that write their own files).
  static void Reload();

  // Each sets out from j[key] when present and of the right type; `where` names the
  // place in the log line of a wrong type.
  static void Read(const nlohmann::json& j, const char* key, std::string& out,
                   const std::string& where);
  static void Read(const nlohmann::json& j, const char* key, bool& out, const std::string& where);
  static void Read(const nlohmann::json& j, const char* key, float& out, const std::string& where);
  static void Read(const nlohmann::json& j, const char* key, std::vector<std::string>& out,
                   const std::string& where);
};

}  // namespace game
