/*
 * Records each show call before it may throw, so a test finds the call even when throwOnShow makes
 * it fail; Count matches whole entries, such as "Show rewarded u2".
 */
#include "support/game/scripted_advert_client.hpp"

#include <algorithm>
#include <stdexcept>

namespace game {

void ScriptedAdvertClient::ShowInterstitial(const std::string& u) {
  calls.push_back("Show interstitial " + u);
  if (throwOnShow) throw std::runtime_error("scripted interstitial failure");
}

void ScriptedAdvertClient::ShowRewarded(const std::string& u) {
  calls.push_back("Show rewarded " + u);
  if (throwOnShow) throw std::runtime_error("scripted rewarded failure");
}

size_t ScriptedAdvertClient::Count(const std::string& call) const {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

}  // namespace game
