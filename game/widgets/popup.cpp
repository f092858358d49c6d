#include "game/widgets/popup.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"

namespace game {

RICO_REGISTER(Popup)

namespace {
// The scene's own canvas: a canvas kept across scene loads (a banner, an advert card)
// would carry the text away with it, on top of a card or into the next scene.
engine::Canvas* SceneCanvas() {
  engine::Canvas* any = nullptr;
  for (engine::Canvas* c : engine::FindAll<engine::Canvas>()) {
    engine::Transform* root = &c->transform();
    while (root->parent()) root = root->parent();
    if (!root->gameObject().persistent()) return c;
    if (!any) any = c;
  }
  return any;
}
}  // namespace

void Popup::OnStart() {
  text = gameObject().GetComponent<engine::UiText>();
  canvas = SceneCanvas();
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
