/*
 * Each typed read tests which alternative the Value holds; on failure it returns false and leaves
 * out untouched, so a caller's default survives. An empty Value fails every read.
 */
#include "engine/core/value.hpp"

#include <cmath>

namespace engine {

bool ValueTo(const Value& v, bool& out) {
  if (auto* b = std::get_if<bool>(&v)) {
    out = *b;
    return true;
  }
  return false;
}

bool ValueTo(const Value& v, int& out) {
  if (auto* i = std::get_if<int>(&v)) {
    out = *i;
    return true;
  }
  // Only whole floats pass: 3.0 gives 3, 2.5 is refused.
  if (auto* f = std::get_if<float>(&v); f && std::floor(*f) == *f) {
    out = static_cast<int>(*f);
    return true;
  }
  return false;
}

bool ValueTo(const Value& v, float& out) {
  if (auto* f = std::get_if<float>(&v)) {
    out = *f;
    return true;
  }
  if (auto* i = std::get_if<int>(&v)) {
    // Large ints may round: 16777217 becomes 16777216.
    out = static_cast<float>(*i);
    return true;
  }
  return false;
}

bool ValueTo(const Value& v, std::string& out) {
  if (auto* s = std::get_if<std::string>(&v)) {
    out = *s;
    return true;
  }
  return false;
}

bool ValueTo(const Value& v, Vec2& out) {
  if (auto* p = std::get_if<Vec2>(&v)) {
    out = *p;
    return true;
  }
  return false;
}

std::string ValueTypeName(const Value& v) {
  // Cases follow the order of alternatives in Value; reordering those means renumbering here.
  switch (v.index()) {
    case 0: return "no argument";
    case 1: return "a bool";
    case 2: return "an int";
    case 3: return "a float";
    case 4: return "a string";
    default: return "a 2D point";
  }
}

}  // namespace engine
