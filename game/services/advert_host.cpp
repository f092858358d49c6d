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
// tool) starts with a fresh client. The host is a service made at start-up like the
// others; the client in it is made on first use, so that it reads the settings of the
// assets folder in force then (a test points its engine at its own folder after
// start-up).
class HouseAdvertHost : public engine::System {
 public:
  HouseAdvertClient& client() {
    if (!client_) client_ = std::make_shared<HouseAdvertClient>(HouseAdvertSettings::Load());
    return *client_;
  }

 private:
  std::shared_ptr<HouseAdvertClient> client_;
};

RICO_SERVICE(HouseAdvertHost)

}  // namespace

AdvertClient& Adverts() {
  if (Override()) return *Override();
  return engine::Runtime::Current().GetSystem<HouseAdvertHost>().client();
}

void SetAdvertClient(std::shared_ptr<AdvertClient> client) {
  Override() = std::move(client);
}

}  // namespace game
