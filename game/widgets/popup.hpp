#pragma once
// A short-lived text over a point of the world ("Headshot!"): it sits on the scene's own
// UI canvas (never on one kept across scene loads),
// follows its point as the camera moves, eases a little upwards, fades and removes
// itself after its life time. All of it runs on game time, so it freezes in a pause and
// slows down in slow motion.

#include <string>

#include "engine/core/reflect.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_text.hpp"

namespace game {

class Popup : public engine::Behaviour {
  RICO_COMPONENT(Popup, engine::Behaviour)
 public:
  float popupTime = 0.6f;  // life time, game seconds
  float distance = 1;      // screen pixels risen above the point
  float speedUp = 1;       // share of the remaining rise closed per second
  engine::Vec3 collisionPoint{};  // world point (z = 0)
  std::string popupString;
  float time = 0;  // age
  float transparency = 1;
  float xPos = 0, yPos = 0;  // screen pixels
  engine::Vec3 startScreenPoint{}, endScreenPoint{};
  engine::Ref<engine::UiText> text;
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::Canvas> canvas;

  void OnStart() override;
  void OnUpdate() override;

  static void Describe(engine::TypeBuilder<Popup>& t) {
    t.Field("popupTime", &Popup::popupTime)
        .Field("distance", &Popup::distance)
        .Field("speedUp", &Popup::speedUp)
        .Field("collisionPoint", &Popup::collisionPoint)
        .Field("popupString", &Popup::popupString)
        .Field("time", &Popup::time)
        .Field("transparency", &Popup::transparency)
        .Field("xPos", &Popup::xPos)
        .Field("yPos", &Popup::yPos);
  }
};

}  // namespace game
