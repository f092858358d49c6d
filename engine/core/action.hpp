#pragma once
// A scene-configured action: call a named operation on a target object, with an
// optional fixed argument. Buttons, pressure plates and timers carry lists of these.

#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/value.hpp"

namespace engine {

class Object;

struct Action {
  Ref<Object> target;
  std::string component;  // optional: only this component type receives the call
  std::string op;
  Value arg;
  // Calls op on the target's components that declare it. False when nothing received it.
  bool Invoke() const;
};

using ActionList = std::vector<Action>;
void InvokeAll(const ActionList& actions);

}  // namespace engine
