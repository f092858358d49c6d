/*
 * Hangs a body under the ice platform it touches and remembers where it hung before. UnMoover
 * reverses this; Moover calls it for its riders before their platform is removed.
 */
#include "game/mechanisms/ice.hpp"

#include "engine/core/object.hpp"
#include "engine/physics/physics_types.hpp"
#include "game/mechanisms/moving_object.hpp"

namespace game {

RICO_REGISTER(Ice)

void Ice::OnContactBegin(const engine::Contact& contact) {
  engine::Object* other = contact.otherObject.get();
  if (!other || collised || !other->CompareTag("Ice") || !other->GetComponent<Moover>()) return;
  engine::Transform* parent = transform().parent();
  // Kept apart from the reference, which is null both for a body that had no parent and for one
  // whose parent has since gone.
  hadParent_ = parent != nullptr;
  formerParent_ = parent ? &parent->gameObject() : nullptr;
  platform_ = other;
  transform().SetParent(&other->transform(), true);
  inMoover = true;
  collised = true;
}

void Ice::UnMoover() {
  if (!inMoover) return;
  inMoover = false;
  engine::Object* platform = platform_.get();
  engine::Transform* parent = transform().parent();
  // Moved elsewhere meanwhile (or the platform is gone): it is no rider any more.
  if (!platform || !parent || &parent->gameObject() != platform) return;
  // Stays null for a body that had no parent, which puts it back at the top level.
  engine::Transform* home = nullptr;
  if (engine::Object* former = formerParent_.get(); former && !former->IsDestroyed())
    home = &former->transform();
  else if (hadParent_)
    home = platform->transform().parent();  // its old parent went: the platform's instead
  transform().SetParent(home, true);
}

}  // namespace game
