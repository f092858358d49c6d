#pragma once
// A torch: a flame of particles that burns from the start or stays dark, may run a
// burn-and-pause cycle (the sequences "Activate" and "Deactivate", started by name from
// the scene), and goes out with a puff of smoke when its particles reach water (anything
// tagged "Water"). Harm is not its business: what touches "Fire" decides that.

#include "engine/core/reflect.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/template.hpp"
#include "engine/particles/particle_effect.hpp"

namespace game {

class Torch : public engine::Behaviour {
  RICO_COMPONENT(Torch, engine::Behaviour)
 public:
  bool selfActive = false;
  float activeTime = 2;  // seconds lit in one cycle
  float pauseTime = 3;   // seconds dark in one cycle
  engine::Template smokeTemplate;
  bool active = false;   // counts as burning (true from start-up, even when dark)
  engine::Ref<engine::ParticleEffect> particles;

  void OnStart() override;
  void OnParticleHit(engine::Object& other) override;

  static void Describe(engine::TypeBuilder<Torch>& t) {
    t.Field("selfActive", &Torch::selfActive)
        .Field("activeTime", &Torch::activeTime)
        .Field("pauseTime", &Torch::pauseTime)
        .Field("smokeTemplate", &Torch::smokeTemplate)
        .Field("active", &Torch::active)
        .Op("Activate", &Torch::Activate)
        .Op("Deactivate", &Torch::Deactivate);
  }

 private:
  engine::Sequence Activate();
  engine::Sequence Deactivate();
  bool Usable();

  bool started_ = false;
  bool flameless_ = false;  // no particle effect anywhere: the torch does nothing
  bool handingOver_ = false;  // one half of the cycle starting the other at its end
};

}  // namespace game
