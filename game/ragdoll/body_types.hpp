#pragma once
// Which part of a figure a Body is. There is no 0: a part left unset has no type.

#include <cstdint>

namespace game {

enum class BodyTypes : int32_t {
  Head = 1,
  Neck = 2,
  RightArm = 3,
  RightHand = 4,
  LeftArm = 5,
  LeftHand = 6,
  Torso = 7,
  RightThigh = 8,
  RightShin = 9,
  RightFoot = 10,
  LeftThigh = 11,
  LeftShin = 12,
  LeftFoot = 13,
};

}  // namespace game
