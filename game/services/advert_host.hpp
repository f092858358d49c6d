#pragma once
// Which advertising client the game talks to: the house-advert client of the running
// engine, unless a test has put another in its place.

#include <memory>

#include "game/platform/advert_client.hpp"

namespace game {

AdvertClient& Adverts();
void SetAdvertClient(std::shared_ptr<AdvertClient> client);  // null: the house client again

}  // namespace game
