#pragma once
// The level check's rules for mechanisms: what a built (not played) level's movers,
// rotators, spawners, ropes, ground pieces and water need to work at all. One line per
// fault, naming the object by its path.

#include <string>
#include <vector>

namespace engine {
class Object;
class Template;
}

namespace game {

std::vector<std::string> CheckMechanisms(const engine::Object& root);
// Guns and cannons that fire without end and never remove their shots (part of
// CheckMechanisms).
std::vector<std::string> CheckWeapons(const engine::Object& root);

// What a template's copies carry at their root, looked up through the templates it
// extends: a component type, and the tag (empty for none).
bool TemplateHas(const engine::Template& t, const std::string& type);
std::string TemplateTag(const engine::Template& t);

}  // namespace game
