#pragma once
// Plays a level without a player, for headless runs and checks: at the given game times
// after its start it fires a shot (CurAmmo one lower, as a release of the finger does)
// or kills the first living figure tagged "Enemy". At most one shot per frame, like the
// finger. Not placed in any shipped scene.

#include <vector>

#include "engine/core/reflect.hpp"

namespace game {

class LevelTestDriver : public engine::Behaviour {
  RICO_COMPONENT(LevelTestDriver, engine::Behaviour)
 public:
  std::vector<float> shotTimes;  // game seconds after the driver's first frame
  std::vector<float> killTimes;
  int shotsFired = 0;
  int kills = 0;

  void OnStart() override;
  void OnUpdate() override;

  static void Describe(engine::TypeBuilder<LevelTestDriver>& t) {
    t.Field("shotTimes", &LevelTestDriver::shotTimes)
        .Field("killTimes", &LevelTestDriver::killTimes)
        .Field("shotsFired", &LevelTestDriver::shotsFired)
        .Field("kills", &LevelTestDriver::kills);
  }

 private:
  double elapsed_ = 0;
};

}  // namespace game
