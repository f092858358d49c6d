#pragma once
// The stored-settings store: string and integer values under string keys, kept as one
// JSON object in settings.json inside the user's data folder. Flush writes atomically
// (temporary file, flush to disk, rename), so a crash mid-flush leaves the previous
// content readable. An unreadable file is moved aside, reported once, and a fresh
// store is used. Each runtime holds one as a service (Runtime::settings()).

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "engine/core/system.hpp"

namespace engine {

class SettingsStore : public System {
 public:
  using StoredValue = std::variant<std::string, int64_t>;

  SettingsStore() = default;  // in memory only until Open
  // Made before every other service and gone after them.
  int Order() const override { return -2000; }
  // Opens (or starts) the store in dir/settings.json; creates dir when missing.
  // Returns false (with one log line) when the file could not be read and was set aside.
  bool Open(const std::filesystem::path& dir);
  const std::filesystem::path& file() const { return file_; }

  bool HasKey(const std::string& key) const;
  // The value as stored, of either kind; nothing when the key is absent.
  std::optional<StoredValue> Get(const std::string& key) const;
  void Set(const std::string& key, StoredValue value);
  std::string GetString(const std::string& key, const std::string& def = "") const;
  // An integer read of a string value (or the reverse) gives the default.
  int64_t GetInt(const std::string& key, int64_t def = 0) const;
  void SetString(const std::string& key, std::string value);
  void SetInt(const std::string& key, int64_t value);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the store to disk if it changed. False (one log line) if the write failed;
  // the earlier file is then untouched.
  bool Flush();
  bool dirty() const { return dirty_; }

  // Where a crashed or corrupt file was moved, if any (for tests and the log).
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

  // The user's data folder: $XDG_DATA_HOME/ricoshot, else ~/.local/share/ricoshot; in
  // a web page /data, the page's IndexedDB (each Flush syncs it).
  static std::filesystem::path DefaultDataDir();

 private:
  std::filesystem::path file_;
  std::map<std::string, StoredValue> values_;
  bool dirty_ = false;
  std::optional<std::filesystem::path> setAside_;
  bool writable_ = true;  // false when an unreadable file could not be moved aside
};

// Static access to the running engine's store.
class Settings {
 public:
  static bool HasKey(const std::string& key);
  static std::optional<SettingsStore::StoredValue> GetStored(const std::string& key);
  static void SetStored(const std::string& key, SettingsStore::StoredValue value);
  static std::string GetString(const std::string& key, const std::string& def = "");
  static int GetInt(const std::string& key, int def = 0);
  static void SetString(const std::string& key, std::string value);
  static void SetInt(const std::string& key, int value);
  static void DeleteKey(const std::string& key);
  static bool Save();
};

}  // namespace engine
