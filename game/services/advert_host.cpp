#include "game/services/advert_host.hpp"

#include "engine/core/runtime.hpp"
#include "game/services/house_advert_client.hpp"

namespace game {

namespace {

std::shared_ptr<AdvertClient>& Override() {
  static std::shared_ptr<AdvertClient> client;
  return client;
}

// The house client belongs to the running engine: its cards are objects of that engine
// and its pending events are that engine's delayed calls, so a new engine (a test, a
// tool) starts with a fresh client.
class HouseAdvertHost : public engine::System {
 public:
  HouseAdvertHost() : client_(std::make_shared<HouseAdvertClient>(HouseAdvertSettings::Load())) {}
  HouseAdvertClient& client() { return *client_; }

 private:
  std::shared_ptr<HouseAdvertClient> client_;
};

}  // namespace

AdvertClient& Adverts() {
  if (Override()) return *Override();
  return engine::Runtime::Current().GetSystem<HouseAdvertHost>().client();
}

void SetAdvertClient(std::shared_ptr<AdvertClient> client) {
  Override() = std::move(client);
}

}  // namespace game
