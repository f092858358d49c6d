#include "engine/storage/settings_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

RICO_SERVICE(SettingsStore)
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.json";

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Reads the whole file; an empty optional means it could not be read at all.
std::optional<std::string> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Parses the stored object; on failure returns a short reason for the log line.
std::optional<std::string> Parse(const std::string& bytes, std::map<std::string, SettingsStore::StoredValue>& out) {
  const nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return "not valid JSON";
  if (!doc.is_object()) return "not a JSON object";
  for (const auto& [key, v] : doc.items()) {
    if (v.is_string()) {
      out[key] = v.get<std::string>();
    } else if (v.is_number_integer() &&
               !(v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))) {
      out[key] = v.get<int64_t>();
    } else {
      return "value of \"" + key + "\" is neither a string nor an integer";
    }
  }
  return std::nullopt;
}

// settings.json.corrupt-<local time>, with -2, -3... when an earlier one from the same
// second is still there; never overwrite an older set-aside file.
fs::path SetAsideName(const fs::path& file) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = file.string() + ".corrupt-" + stamp;
  fs::path candidate = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

#ifdef __EMSCRIPTEN__
// In a page the data folder is IndexedDB, mounted by the page before the game starts
// (web/pre.js), and a write reaches it only when the file system is synced. Each save
// syncs at once, so a tab closed right after loses nothing; a save while a sync runs
// asks for one more after it.
constexpr const char* kBrowserDataDir = "/data";
EM_JS(void, RicoSyncStoredData, (), {
  var s = Module.ricoStore || (Module.ricoStore = {busy: false, again: false});
  if (s.busy) { s.again = true; return; }
  s.busy = true;
  FS.syncfs(false, function done(err) {
    if (err) console.error("ricoshot: stored data could not reach the browser's storage: " + err);
    if (s.again) { s.again = false; FS.syncfs(false, done); return; }
    s.busy = false;
  });
});
#endif

bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= size_t(n);
  }
  return true;
}

}  // namespace

bool SettingsStore::Open(const fs::path& dir) {
  file_ = dir / kFileName;
  values_.clear();
  dirty_ = false;
  setAside_.reset();
  writable_ = true;

  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    // Keep going in memory; the next Flush reports that it could not save.
    LogError("settings: cannot create " + dir.string() + ": " + ec.message() + "; settings will not be saved");
    return true;
  }

  const fs::file_status st = fs::status(file_, ec);
  if (st.type() == fs::file_type::not_found) return true;  // first run

  std::string reason;
  if (st.type() != fs::file_type::regular) {
    reason = ec ? ec.message() : "not a regular file";
  } else if (auto bytes = ReadAll(file_); !bytes) {
    reason = "could not be read";
  } else {
    std::map<std::string, StoredValue> parsed;
    if (auto bad = Parse(*bytes, parsed)) {
      reason = *bad;
    } else {
      values_ = std::move(parsed);
      return true;
    }
  }

  const fs::path aside = SetAsideName(file_);
  fs::rename(file_, aside, ec);
  if (ec) {
    // Saving would replace the only copy of the user's file; refuse to write instead.
    writable_ = false;
    LogWarning("settings: " + file_.string() + " is unreadable (" + reason + ") and could not be moved aside (" +
               ec.message() + "); using defaults and not saving");
  } else {
    setAside_ = aside;
    LogWarning("settings: " + file_.string() + " is unreadable (" + reason + "); moved to " + aside.string() +
               ", using defaults");
  }
  return false;
}

bool SettingsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

std::optional<SettingsStore::StoredValue> SettingsStore::Get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void SettingsStore::Set(const std::string& key, StoredValue value) {
  values_[key] = std::move(value);
  dirty_ = true;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* s = std::get_if<std::string>(&it->second);
  return s ? *s : def;
}

int64_t SettingsStore::GetInt(const std::string& key, int64_t def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* i = std::get_if<int64_t>(&it->second);
  return i ? *i : def;
}

void SettingsStore::SetString(const std::string& key, std::string value) {
  values_[key] = std::move(value);
  dirty_ = true;
}

void SettingsStore::SetInt(const std::string& key, int64_t value) {
  values_[key] = value;
  dirty_ = true;
}

void SettingsStore::DeleteKey(const std::string& key) {
  if (values_.erase(key) != 0) dirty_ = true;
}

void SettingsStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool SettingsStore::Flush() {
  if (!dirty_) return true;
  if (file_.empty()) {
    LogError("settings: not saved, the store was never opened");
    return false;
  }
  if (!writable_) {
    LogError("settings: not saved, " + file_.string() + " could not be moved aside");
    return false;
  }

  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, v] : values_) {
    if (const auto* s = std::get_if<std::string>(&v))
      doc[key] = *s;
    else
      doc[key] = std::get<int64_t>(v);
  }
  // Bad UTF-8 from a caller becomes U+FFFD rather than making every later save fail.
  const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  const fs::path tmp = file_.string() + ".tmp";
  std::string failure;
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    failure = Errno("create temporary file");
  } else {
    if (!WriteAll(fd, text))
      failure = Errno("write");
    else if (::fsync(fd) != 0)
      failure = Errno("fsync");
    if (::close(fd) != 0 && failure.empty()) failure = Errno("close");
  }
  if (failure.empty() && ::rename(tmp.c_str(), file_.c_str()) != 0) failure = Errno("rename");
  if (failure.empty()) {
    // The rename is only durable once the folder itself reaches the disk.
    const int dfd = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
      failure = Errno("open folder");
    } else {
      // Some file systems cannot sync a folder (EINVAL); the data is already in place there.
      if (::fsync(dfd) != 0 && errno != EINVAL) failure = Errno("fsync folder");
      ::close(dfd);
    }
  }

  if (!failure.empty()) {
    ::unlink(tmp.c_str());
    LogError("settings: could not save " + file_.string() + " (" + failure + ")");
    return false;
  }
  dirty_ = false;
#ifdef __EMSCRIPTEN__
  RicoSyncStoredData();
#endif
  return true;
}

fs::path SettingsStore::DefaultDataDir() {
#ifdef __EMSCRIPTEN__
  return kBrowserDataDir;
#endif
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "ricoshot";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "ricoshot";
  return fs::path(".") / "ricoshot-data";
}

}  // namespace engine
