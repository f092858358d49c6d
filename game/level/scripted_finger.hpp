#pragma once
// A finger played through the input layer as the window would report it: the pointer
// moves to a world point (through the main camera) and goes down or up. Solution runs
// and the tests' scripted presses both shoot with it, so every scripted shot takes the
// player's own road.

#include "engine/core/math.hpp"

namespace game {

class ScriptedFinger {
 public:
  // False, and nothing done, without a main camera to place the point on the screen.
  static bool Touch(engine::Vec2 world, bool down);
  static bool Press(engine::Vec2 world) { return Touch(world, true); }
  static bool Release(engine::Vec2 world) { return Touch(world, false); }
};

}  // namespace game
