/*
 * Hands out one client per key and, by default, gives the file client, which appends each call to
 * a log as a JSON line. GetAttributionClient looks the key up in a shared map and asks the current
 * factory only on a miss; setting a factory empties that map, so later look-ups build new clients.
 * Connect and SendEvent both go through Append, which adds the fingerprint and the time.
 */
#include "game/platform/attribution_client.hpp"

#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/storage/settings_store.hpp"

namespace game {

namespace {

// FNV-1a: a stable fingerprint, so the log never holds the key itself.
std::string Fingerprint(const std::string& key) {
  uint32_t h = 2166136261u;
  for (unsigned char c : key) {
    h ^= c;
    h *= 16777619u;
  }
  char buf[9];
  // Eight zero-padded hex digits and the terminator fill the nine bytes exactly.
  std::snprintf(buf, sizeof buf, "%08x", h);
  return buf;
}

class FileAttributionClient : public AttributionClient {
 public:
  explicit FileAttributionClient(const std::string& key) : keyPrint_(Fingerprint(key)) {}
  void Connect() override { Append({{"kind", "connect"}}); }
  void SendEvent(const std::string& name, const std::string& value) override {
    Append({{"kind", "event"}, {"name", name}, {"value", value}});
  }

 private:
  void Append(nlohmann::json line) {
    line["key"] = keyPrint_;
    line["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    auto file = AttributionLogFile();
    std::error_code ec;
    // A failure goes into ec instead of being thrown; the write test below reports it, since a
    // file that cannot be opened leaves the stream failed.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::app);
    out << line.dump() << "\n";
    if (!out && !warned_) {
      warned_ = true;  // one line, not one per event
      engine::LogWarning("cannot write analytics events to " + file.string());
    }
  }
  std::string keyPrint_;
  bool warned_ = false;
};

std::shared_ptr<AttributionClient> MakeFileClient(const std::string& key) {
  return std::make_shared<FileAttributionClient>(key);
}

std::shared_ptr<AttributionClient> (*g_factory)(const std::string&) = &MakeFileClient;
std::map<std::string, std::shared_ptr<AttributionClient>>& Clients() {
  static std::map<std::string, std::shared_ptr<AttributionClient>> clients;
  return clients;
}

}  // namespace

std::shared_ptr<AttributionClient> GetAttributionClient(const std::string& key) {
  // A new key gets an empty pointer here; the reference lets the next line fill that same map
  // entry.
  auto& c = Clients()[key];
  if (!c) c = g_factory(key);
  return c;
}

void SetAttributionClientFactory(std::shared_ptr<AttributionClient> (*factory)(const std::string&)) {
  g_factory = factory ? factory : &MakeFileClient;
  // Clients already handed out live on with their holders.
  Clients().clear();
}

std::filesystem::path AttributionLogFile() {
  const auto& settingsFile = engine::Runtime::Current().settings().file();
  auto dir = settingsFile.empty() ? engine::SettingsStore::DefaultDataDir() : settingsFile.parent_path();
  return dir / "attribution.jsonl";
}

}  // namespace game
