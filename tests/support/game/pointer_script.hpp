#pragma once
// A scene component that plays a finger at fixed game times after its start, for test
// levels driven through the executable: each step moves the pointer to a world point
// and presses or releases it, with the same finger solution runs use.

#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/reflect.hpp"

namespace game {

struct PointerStep {
  float time = 0;
  engine::Vec2 point;
  bool down = true;
  static void Describe(engine::RecordBuilder<PointerStep>& b) {
    b.Field("time", &PointerStep::time).Field("point", &PointerStep::point).Field("down", &PointerStep::down);
  }
};

class PointerScript : public engine::Behaviour {
  RICO_COMPONENT(PointerScript, engine::Behaviour)
 public:
  std::vector<PointerStep> steps;
  int done = 0;  // steps already played

  void OnUpdate() override;

  static void Describe(engine::TypeBuilder<PointerScript>& t) {
    t.Field("steps", &PointerScript::steps).Field("done", &PointerScript::done);
  }

 private:
  double elapsed_ = 0;
};

}  // namespace game
