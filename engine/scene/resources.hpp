#pragma once
// The resource store: templates and text assets by name from the assets folder.
//   templates: "Popup" -> assets/templates/Popup.json (then assets/levels/Popup.json);
//              a name with a slash is a path under assets/ ("levels/level01").
//   text:      "lang/words.xml" -> assets/lang/words.xml
// Parsed templates are cached for the life of the runtime's asset folder.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/template.hpp"

namespace engine {

class Resources {
 public:
  // An invalid template (and the reason in *error) when missing or malformed.
  static Template LoadTemplate(const std::string& name, std::string* error = nullptr);
  static std::optional<std::string> LoadText(const std::string& name);
  static std::filesystem::path AssetPath(const std::string& relative);
  static void ClearCache();
};

// Reads and parses a JSON file; on failure returns null and sets *error to a line that
// names the file, the place and what went wrong.
std::shared_ptr<const nlohmann::json> ReadJsonFile(const std::filesystem::path& file, std::string* error);

}  // namespace engine
