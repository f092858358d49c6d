/*
 * Fills a Stats by walking its described fields, so a newly described text member needs no change
 * here.
 */
#include "game/services/stats.hpp"

namespace game {

Stats Stats::FromJson(const nlohmann::json& j) {
  Stats s;
  engine::ReadContext ctx;
  for (const engine::FieldInfo& f : engine::RecordFields<Stats>()) {
    auto it = j.find(f.name);
    if (it == j.end() || !it->is_string()) continue;
    f.read(&s, *it, ctx);
  }
  return s;
}

}  // namespace game
