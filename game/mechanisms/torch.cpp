/*
 * Runs a particle flame as two sequences that start each other, one playing it for activeTime and
 * the other stopping it for pauseTime. Both pass through Usable, which does the start-up work on
 * demand, and both set the active flag that a water hit checks.
 */
#include "game/mechanisms/torch.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/scene/instantiate.hpp"

namespace game {

RICO_REGISTER(Torch)

bool Torch::Usable() {
  if (!started_) OnStart();
  return !flameless_ && particles.get();
}

void Torch::OnStart() {
  if (started_) return;
  started_ = true;
  particles = gameObject().GetComponentInChildren<engine::ParticleEffect>();
  active = true;
  if (!particles) {
    flameless_ = true;
    engine::LogWarning("Torch '" + gameObject().Path() + "': no flame (particle effect) on it or below it; it does nothing");
    return;
  }
  if (selfActive)
    particles->Play();
  else
    particles->Stop();
}

engine::Sequence Torch::Activate() {
  // Started from outside, it takes over from the other half: one cycle at a time.
  if (!handingOver_) StopSequence("Deactivate");
  if (!Usable()) co_return;
  particles->Play();
  active = true;
  co_await engine::WaitSeconds{activeTime};
  // The flag is up only around StartSequence: the other half, begun inside that call, sees it and
  // does not stop the sequence that is starting it.
  handingOver_ = true;
  StartSequence("Deactivate");
  handingOver_ = false;
}

engine::Sequence Torch::Deactivate() {
  if (!handingOver_) StopSequence("Activate");
  if (!Usable()) co_return;
  particles->Stop();
  active = false;
  co_await engine::WaitSeconds{pauseTime};
  handingOver_ = true;
  StartSequence("Activate");
  handingOver_ = false;
}

void Torch::OnParticleHit(engine::Object& other) {
  if (flameless_ || !other.CompareTag("Water") || !active) return;
  // Cleared first, so further water hits make no more smoke until active is set again.
  active = false;
  if (smokeTemplate) engine::Instantiate(smokeTemplate, transform().position(), transform().rotation());
  for (engine::ParticleEffect* fx : gameObject().GetComponentsInChildren<engine::ParticleEffect>(true)) fx->Stop();
}

}  // namespace game
