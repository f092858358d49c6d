#pragma once
// Ice: a body that lands on a moving ice platform (tagged "Ice", moved by a Moover)
// rides on it, as the platform's child, until UnMoover sets it free. It attaches once.

#include "engine/core/reflect.hpp"

namespace game {

class Ice : public engine::Behaviour {
  RICO_COMPONENT(Ice, engine::Behaviour)
 public:
  bool inMoover = false;  // riding now
  bool collised = false;  // has attached once; never again

  // Sets a rider free where it stands, back under the parent it had before it attached.
  // Only while its parent is still the platform it joined.
  void UnMoover();

  void OnContactBegin(const engine::Contact& contact) override;

  static void Describe(engine::TypeBuilder<Ice>& t) {
    t.Field("inMoover", &Ice::inMoover).Field("collised", &Ice::collised).Op("UnMoover", &Ice::UnMoover);
  }

 private:
  engine::Ref<engine::Object> platform_;
  engine::Ref<engine::Object> formerParent_;
  bool hadParent_ = false;
};

}  // namespace game
