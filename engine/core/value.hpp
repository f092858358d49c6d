#pragma once
// The one argument a by-name operation may take: messages, delayed calls and the
// action lists configured in scene data all pass it.

#include <string>
#include <variant>

#include "engine/core/math.hpp"

namespace engine {

using Value = std::variant<std::monostate, bool, int, float, std::string, Vec2>;

// Lenient reads for operations: numbers convert between int and float.
bool ValueTo(const Value& v, bool& out);
bool ValueTo(const Value& v, int& out);
bool ValueTo(const Value& v, float& out);
bool ValueTo(const Value& v, std::string& out);
bool ValueTo(const Value& v, Vec2& out);
std::string ValueTypeName(const Value& v);

}  // namespace engine
