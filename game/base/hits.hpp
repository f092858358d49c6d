#pragma once
// What objects of one subsystem need of another's when they meet, so that neither
// reaches into the other's folder: a figure's part asks a shot where it came from, and
// a blast tells what it reached that it does more to than push.

#include "engine/core/math.hpp"

namespace game {

// A shot in flight (a bullet).
class Projectile {
 public:
  virtual ~Projectile() = default;
  // Where it was at the previous physics step: the hit came from there.
  virtual engine::Vec2 lastPos() const = 0;
};

// Something a blast does more to than push (a figure's part tagged "Enemy").
class BlastTarget {
 public:
  virtual ~BlastTarget() = default;
  virtual void OnBlast() = 0;
};

}  // namespace game
