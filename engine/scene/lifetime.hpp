#pragma once
// Removes its object a set time (game time) after it appears: effects that clean up
// after themselves, so a level full of blasts does not keep every spent one.

#include "engine/core/reflect.hpp"

namespace engine {

class Lifetime : public Behaviour {
  RICO_COMPONENT(Lifetime, Behaviour)
 public:
  float seconds = 1;

  void OnStart() override;

  static void Describe(TypeBuilder<Lifetime>& t) { t.Field("seconds", &Lifetime::seconds); }
};

}  // namespace engine
