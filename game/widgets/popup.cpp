#include "game/widgets/popup.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"

namespace game {

RICO_REGISTER(Popup)

void Popup::OnStart() {
  text = gameObject().GetComponent<engine::UiText>();
  canvas = engine::FindFirst<engine::Canvas>();
  cam = engine::Camera::main();
  if (canvas) transform().SetParent(&canvas->transform(), true);
  if (text) text->SetText(popupString);
  if (cam) {
    startScreenPoint = cam->WorldToScreenPoint(collisionPoint);
    transform().SetPosition({startScreenPoint.x, startScreenPoint.y, 0});
  }
  engine::Destroy(&gameObject(), popupTime);
}

void Popup::OnUpdate() {
  if (!cam) return;
  const float dt = engine::Time::deltaTime();
  time += dt;
  // The camera may have moved: the text keeps over its point.
  startScreenPoint = cam->WorldToScreenPoint(collisionPoint);
  endScreenPoint = startScreenPoint + engine::Vec3{0, distance, 0};
  xPos = startScreenPoint.x;
  const float currentY = transform().position().y;
  yPos = currentY + (endScreenPoint.y - currentY) * std::clamp(dt * speedUp, 0.0f, 1.0f);
  transform().SetPosition({xPos, yPos, 0});
  // Fully opaque for the first twentieth of its life, then a linear fade to 0.05.
  transparency = 1.05f - time / popupTime;
  if (text) text->color.a = transparency;
}

}  // namespace game
