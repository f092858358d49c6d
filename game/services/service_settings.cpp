/*
 * Turns settings files into cached JSON objects and copies single members into typed variables. A
 * caller takes a Section, which goes through File and its cache, and can then pass it to Read for
 * each member. Whatever is absent or unusable becomes an empty object or leaves the output as it
 * was, so callers put their defaults in place first.
 */
#include "game/services/service_settings.hpp"

#include <cmath>
#include <filesystem>
#include <map>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/resources.hpp"

namespace game {

namespace {
// By assets folder and file: tests run on their own folders in one process.
std::map<std::filesystem::path, nlohmann::json>& Cache() {
  static std::map<std::filesystem::path, nlohmann::json> cache;
  return cache;
}
const nlohmann::json& Empty() {
  static const nlohmann::json empty = nlohmann::json::object();
  return empty;
}
}  // namespace

const nlohmann::json& ServiceSettings::File(const std::string& relative) {
  const std::filesystem::path file = engine::Runtime::Current().assetsDir() / relative;
  auto it = Cache().find(file);
  if (it != Cache().end()) return it->second;
  nlohmann::json j = nlohmann::json::object();
  std::string error;
  auto data = engine::ReadJsonFile(file, &error);
  if (!data) {
    engine::LogError(error + "; the services use their built-in settings");
  } else if (!data->is_object()) {
    engine::LogError(file.string() + ": expected one JSON object of settings");
  } else {
    j = *data;
  }
  // The empty object of a failed read is cached too, so a bad file is logged once and not tried
  // again until Reload. Map entries do not move when others are added, so returned references stay
  // valid.
  return Cache().emplace(file, std::move(j)).first->second;
}

const nlohmann::json& ServiceSettings::Section(const std::string& relative,
                                               const std::string& section) {
  const nlohmann::json& f = File(relative);
  auto it = f.find(section);
  if (it == f.end()) return Empty();
  if (!it->is_object()) {
    engine::LogError(relative + ": \"" + section + "\" must be an object of settings");
    return Empty();
  }
  return *it;
}

// References that File or Section returned from the cache dangle after this.
void ServiceSettings::Reload() {
  Cache().clear();
}

namespace {
// Returns null both for an absent key and for a refused value; otherwise the pointer reaches into
// j and lives no longer than it does.
template <class Check>
const nlohmann::json* Member(const nlohmann::json& j, const char* key, const std::string& where,
                             const char* what, Check ok) {
  auto it = j.find(key);
  if (it == j.end()) return nullptr;
  if (!ok(*it)) {
    engine::LogError(where + ": \"" + key + "\" must be " + what + "; keeping the built-in value");
    return nullptr;
  }
  return &*it;
}
}  // namespace

void ServiceSettings::Read(const nlohmann::json& j, const char* key, std::string& out,
                           const std::string& where) {
  if (auto* v = Member(j, key, where, "a text", [](const auto& x) { return x.is_string(); }))
    out = v->template get<std::string>();
}

void ServiceSettings::Read(const nlohmann::json& j, const char* key, bool& out,
                           const std::string& where) {
  if (auto* v =
          Member(j, key, where, "true or false", [](const auto& x) { return x.is_boolean(); }))
    out = v->template get<bool>();
}

void ServiceSettings::Read(const nlohmann::json& j, const char* key, float& out,
                           const std::string& where) {
  auto finite = [](const auto& x) {
    return x.is_number() && std::isfinite(x.template get<double>());
  };
  if (auto* v = Member(j, key, where, "a number", finite)) out = v->template get<float>();
}

void ServiceSettings::Read(const nlohmann::json& j, const char* key, std::vector<std::string>& out,
                           const std::string& where) {
  // One wrong element refuses the whole list: ["DE", 7] leaves out unchanged. An empty list is
  // valid and empties out.
  auto texts = [](const auto& x) {
    if (!x.is_array()) return false;
    for (const auto& e : x)
      if (!e.is_string()) return false;
    return true;
  };
  if (auto* v = Member(j, key, where, "a list of texts", texts))
    out = v->template get<std::vector<std::string>>();
}

}  // namespace game
