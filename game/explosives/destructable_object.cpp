/*
 * Breaks crates and boxes: each shows an effect if it has one, then destroys its own object. A
 * crate breaks itself on touching a border or fire, and other code, such as an explosive's blast,
 * calls DestroyObject directly; a Box waits for DestroyBox to be called.
 */
#include "game/explosives/destructable_object.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/resources.hpp"
#include "game/sound/sound_manager.hpp"

namespace game {

RICO_REGISTER(DestructableObject)
RICO_REGISTER(Box)

void DestructableObject::OnContactBegin(const engine::Contact& contact) {
  engine::Object* other = contact.otherObject.get();
  if (other && (other->CompareTag("Border") || other->CompareTag("Fire"))) DestroyObject();
}

void DestructableObject::DestroyObject() {
  if (destructedParticles)
    engine::Instantiate(destructedParticles, transform().position(),
                        engine::TemplateRotation(destructedParticles));
  SoundManager::Instance()->PlayCrateDestroy();
  engine::Destroy(&gameObject());
}

void Box::DestroyBox() {
  std::string error;
  // The effect is looked up by name at the moment of breaking; if that fails, the box still goes,
  // with a warning.
  engine::Template fx = engine::Resources::LoadTemplate("FX_Box", &error);
  if (fx)
    engine::Instantiate(fx, transform().position() - engine::Vec3{0, 0, 1}, engine::Quat{});
  else
    engine::LogWarning(gameObject().Path() + ": Box breaks without its effect: " + error);
  engine::Destroy(&gameObject());
}

}  // namespace game
