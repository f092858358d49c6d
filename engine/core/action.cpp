/*
 * Sends a configured operation to a target object, or to one named component of it.
 */
#include "engine/core/action.hpp"

#include "engine/core/object.hpp"
#include "engine/core/reflect.hpp"

namespace engine {

bool Action::Invoke() const {
  Object* o = target.get();
  if (!o || o->IsDestroyed()) return false;
  if (component.empty()) return o->SendMessage(op, arg);
  Component* c = o->GetComponentByTypeName(component);
  return c && c->CallOperation(op, arg);
}

// Results are dropped, so one action nobody receives does not stop the rest.
void InvokeAll(const ActionList& actions) {
  for (const Action& a : actions) a.Invoke();
}

}  // namespace engine
