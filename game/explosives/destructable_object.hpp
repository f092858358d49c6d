#pragma once
// A crate: it breaks, with its splinters and the crate sound, when a bullet or a blast
// hits it or when it touches a border or fire.

#include "engine/core/reflect.hpp"
#include "engine/core/template.hpp"

namespace game {

// "Destructable" is the name level files have always used for this type; kept.
class DestructableObject : public engine::Behaviour {
  RICO_COMPONENT(DestructableObject, engine::Behaviour)
 public:
  engine::Template destructedParticles;  // optional

  void DestroyObject();

  void OnContactBegin(const engine::Contact& contact) override;

  static void Describe(engine::TypeBuilder<DestructableObject>& t) {
    t.Field("destructedParticles", &DestructableObject::destructedParticles)
        .Op("DestroyObject", &DestructableObject::DestroyObject);
  }
};

// An object a scene event removes with the "FX_Box" effect.
class Box : public engine::Behaviour {
  RICO_COMPONENT(Box, engine::Behaviour)
 public:
  void DestroyBox();

  static void Describe(engine::TypeBuilder<Box>& t) { t.Op("DestroyBox", &Box::DestroyBox); }
};

}  // namespace game
