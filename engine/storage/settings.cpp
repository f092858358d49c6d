/*
 * Passes the static Settings calls on to the current runtime's store, where changes stay in memory
 * until Save writes them to disk.
 */
#include <algorithm>
#include <limits>

#include "engine/core/runtime.hpp"
#include "engine/storage/settings_store.hpp"

namespace engine {

namespace {
// Looked up on each call and not kept, so a call follows whichever runtime is current.
SettingsStore& Store() { return Runtime::Current().settings(); }
}  // namespace

bool Settings::HasKey(const std::string& key) { return Store().HasKey(key); }

std::optional<SettingsStore::StoredValue> Settings::GetStored(const std::string& key) {
  return Store().Get(key);
}
void Settings::SetStored(const std::string& key, SettingsStore::StoredValue value) {
  Store().Set(key, std::move(value));
}

std::string Settings::GetString(const std::string& key, const std::string& def) {
  return Store().GetString(key, def);
}

int Settings::GetInt(const std::string& key, int def) {
  // The file may hold any 64-bit value (hand-edited, or written by a newer build).
  const int64_t v = Store().GetInt(key, def);
  // A stored 3000000000 reads as 2147483647 instead of wrapping to a negative number; the stored
  // value itself stays as it was.
  return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void Settings::SetString(const std::string& key, std::string value) { Store().SetString(key, std::move(value)); }
void Settings::SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
void Settings::DeleteKey(const std::string& key) { Store().DeleteKey(key); }
bool Settings::Save() { return Store().Flush(); }

}  // namespace engine
