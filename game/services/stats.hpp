#pragma once
// The IP-location service's reply, read by member name from its JSON object. Members
// the reply lacks (or that are not texts) stay empty; other members are ignored. Only
// `country` is used.

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/reflect.hpp"

namespace game {

struct Stats {
  std::string ip;
  std::string hostname;
  std::string city;
  std::string region;
  std::string country;
  std::string loc;
  std::string postal;
  std::string org;

  static void Describe(engine::RecordBuilder<Stats>& b) {
    b.Field("ip", &Stats::ip)
        .Field("hostname", &Stats::hostname)
        .Field("city", &Stats::city)
        .Field("region", &Stats::region)
        .Field("country", &Stats::country)
        .Field("loc", &Stats::loc)
        .Field("postal", &Stats::postal)
        .Field("org", &Stats::org);
  }

  // j must be an object.
  static Stats FromJson(const nlohmann::json& j);
};

}  // namespace game
