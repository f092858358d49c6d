/*
 * Serves string settings from a JSON file that is parsed on the first request and then kept per
 * assets folder. GetString looks keys up through Config(), which fills the cache; Reload empties
 * it.
 */
#include "game/base/game_config.hpp"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/resources.hpp"

namespace game {

namespace {
// By assets folder: tests run with their own folders in one process.
std::map<std::filesystem::path, nlohmann::json>& Cache() {
  static std::map<std::filesystem::path, nlohmann::json> cache;
  return cache;
}

const nlohmann::json& Config() {
  const std::filesystem::path dir = engine::Runtime::Current().assetsDir();
  auto it = Cache().find(dir);
  if (it != Cache().end()) return it->second;
  // Stays an empty object when the file cannot be used, so each lookup simply misses.
  nlohmann::json j = nlohmann::json::object();
  std::string error;
  auto data = engine::ReadJsonFile(dir / GameConfig::kFile, &error);
  if (!data) {
    engine::LogError(error);
  } else if (!data->is_object()) {
    engine::LogError((dir / GameConfig::kFile).string() + ": expected one JSON object of settings");
  } else {
    j = *data;
  }
  // A failed read is cached too: its file error is not logged again until Reload.
  return Cache().emplace(dir, std::move(j)).first->second;
}
}  // namespace

std::optional<std::string> GameConfig::GetString(const std::string& key) {
  const nlohmann::json& j = Config();
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) {
    engine::LogError(std::string(kFile) + ": setting \"" + key + "\" is " +
                     (it == j.end() ? "missing" : "not a string"));
    return std::nullopt;
  }
  // Returns a copy, which outlives a Reload that destroys the cached document.
  return it->get<std::string>();
}

void GameConfig::Reload() {
  Cache().clear();
}

}  // namespace game
