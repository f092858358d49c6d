#pragma once
// The install-attribution service's client, as the game uses it: get a client for a
// key, connect (the application started or came back), send an event with a value.
// Fire and forget: no call reports a result.
//
// The real service is a closed outside library, so the game ships its own client that
// appends each connection and event as one JSON line to attribution.jsonl in the
// user's data folder (beside the stored settings). The key itself is not written:
// only a short fingerprint of it, enough to tell two keys apart.

#include <filesystem>
#include <memory>
#include <string>

namespace game {

class AttributionClient {
 public:
  virtual ~AttributionClient() = default;
  virtual void Connect() = 0;
  virtual void SendEvent(const std::string& name, const std::string& value) = 0;
};

// The client for a key (the same one for the same key within a run).
std::shared_ptr<AttributionClient> GetAttributionClient(const std::string& key);
// Tests and tools put another client in place (null restores the file client).
void SetAttributionClientFactory(std::shared_ptr<AttributionClient> (*factory)(const std::string& key));
// Where the file client writes.
std::filesystem::path AttributionLogFile();

}  // namespace game
