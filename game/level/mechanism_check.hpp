#pragma once
// The level check's rules for mechanisms: what a built (not played) level's movers,
// rotators, spawners, ropes, ground pieces and water need to work at all. One line per
// fault, naming the object by its path.

#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace game {

std::vector<std::string> CheckMechanisms(const engine::Object& root);

}  // namespace game
