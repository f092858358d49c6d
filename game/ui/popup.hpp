#pragma once
// A short-lived text over a point of the world ("Headshot!"). For now it only carries
// its point and text and removes itself after its life time; rising, following the
// camera and fading come with the menus and screens.

#include <string>

#include "engine/core/reflect.hpp"

namespace game {

class Popup : public engine::Behaviour {
  RICO_COMPONENT(Popup, engine::Behaviour)
 public:
  float popupTime = 0.6f;
  float distance = 1;
  float speedUp = 1;
  engine::Vec3 collisionPoint{};
  std::string popupString;

  void OnStart() override;

  static void Describe(engine::TypeBuilder<Popup>& t) {
    t.Field("popupTime", &Popup::popupTime)
        .Field("distance", &Popup::distance)
        .Field("speedUp", &Popup::speedUp)
        .Field("collisionPoint", &Popup::collisionPoint)
        .Field("popupString", &Popup::popupString);
  }
};

}  // namespace game
