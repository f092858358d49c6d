#pragma once
// The level check's rules for mechanisms: what a built (not played) level's movers,
// rotators, spawners and ropes need to work at all. One line per fault, naming the
// object by its path.

#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace game {

std::vector<std::string> CheckMechanisms(const engine::Object& root);
// Guns and cannons that fire without end and never remove their shots (part of
// CheckMechanisms).
std::vector<std::string> CheckWeapons(const engine::Object& root);

}  // namespace game
