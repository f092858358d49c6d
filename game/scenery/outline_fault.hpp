#pragma once
// Whether a closed outline can be filled and collided with: at least three points, some
// area, and no edge crossing or touching another that is not its neighbour.

#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace game {

// "" for a usable outline, else what is wrong with it (naming the edges that cross).
std::string OutlineFault(const std::vector<engine::Vec2>& points);

}  // namespace game
