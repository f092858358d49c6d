/*
 * Turns a shot count into display text, screening out NaN and infinity before the cast to integer.
 */
#include "game/base/fired_figure.hpp"

#include <cmath>

namespace game {

std::string ShotsText(double shotsLeft) {
  if (std::isnan(shotsLeft)) return "0";
  if (shotsLeft < 0) return "\xE2\x88\x9E";  // ∞
  if (std::isinf(shotsLeft)) return "\xE2\x88\x9E";
  return std::to_string(static_cast<long long>(std::ceil(shotsLeft)));
}

}  // namespace game
