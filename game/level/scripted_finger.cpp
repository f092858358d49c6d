/*
 * Turns a world point into a screen position through the main camera and injects it as a pointer
 * press or release.
 */
#include "game/level/scripted_finger.hpp"

#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"

namespace game {

bool ScriptedFinger::Touch(engine::Vec2 world, bool down) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  const engine::Vec3 screen = cam->WorldToScreenPoint({world.x, world.y, 0});
  engine::Input::InjectPointer({screen.x, screen.y}, down);
  return true;
}

}  // namespace game
