#pragma once
// The game's own settings file, assets/config/game.json: values the code must not carry
// as literals (the save key material and the like). Read once per assets folder; a
// missing or malformed file, or a missing key, gives one log line and no value.

#include <optional>
#include <string>

namespace game {

class GameConfig {
 public:
  static constexpr const char* kFile = "config/game.json";

  // The string under key, or nothing (logged) when it is absent or not a string.
  static std::optional<std::string> GetString(const std::string& key);
  // Forgets what was read, so the next request reads the file again.
  static void Reload();
};

}  // namespace game
