/*
 * Drives storm effects from two timers that OnUpdate advances and compares with randomly drawn
 * waits. When a timer runs over, its sequence is stopped, a new wait is drawn and the sequence
 * starts afresh. Flashes and gusts place copies of their templates relative to the view point, and
 * both play their sounds through the one audio source that also loops the rain.
 */
#include "game/mechanisms/thunder.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "engine/scene/instantiate.hpp"

namespace game {

RICO_REGISTER(Thunder)

float Thunder::DrawWait(float interval) {
  // Infinity or NaN would pass through std::max and give a wait the timer never exceeds, so both
  // fall back to the minimum. An interval of 5 gives waits of 3.75 to 6.25 s; zero or less gives
  // 0.075 to 0.125 s.
  const float mean = std::isfinite(interval) ? std::max(interval, kMinInterval) : kMinInterval;
  return engine::Random::Range(0.75f * mean, 1.25f * mean);
}

void Thunder::OnStart() {
  audioSource = gameObject().GetComponent<engine::AudioSource>();
  particles = gameObject().GetComponent<engine::ParticleEffect>();
  if (particles) particles->SetSimulationSpace(engine::SimulationSpace::Local);
  if (rainSound && audioSource) {
    audioSource->clip = rainSound;
    audioSource->loop = true;
    audioSource->Play();
  }
  nextFlashTime = DrawWait(lightningInterval);
  nextGustTime = DrawWait(windInterval);
}

void Thunder::OnUpdate() {
  const float dt = engine::Time::deltaTime();
  // While its flag is off a timer holds its value, so the wait resumes where it stopped once the
  // flag is on again.
  if (lightning) lightningTimer += dt;
  if (wind) windTimer += dt;
  if (lightningTimer > nextFlashTime) {
    lightningTimer = 0;
    nextFlashTime = DrawWait(lightningInterval);
    StopSequence("Lightning");
    // A flash cut short takes its picture with it.
    if (engine::Object* old = flash_.get()) engine::Destroy(old);
    flash_ = nullptr;
    StartSequence("Lightning");
  }
  if (windTimer > nextGustTime) {
    windTimer = 0;
    nextGustTime = DrawWait(windInterval);
    // A gust stopped here never reaches its closing reset of the rain force; the new one sets the
    // force again and resets it at its own end.
    StopSequence("WindGust");
    StartSequence("WindGust");
  }
}

engine::Vec3 Thunder::ViewPoint() const {
  if (engine::Camera* cam = engine::Camera::main()) return cam->transform().position();
  return transform().position();
}

void Thunder::SetRainForceX(float x) {
  if (engine::ParticleEffect* rain = particles.get()) rain->forceOverLifetime.x = x;
}

void Thunder::OneShot(const std::vector<engine::AudioClip>& clips, float volume) {
  if (clips.empty()) return;
  const engine::AudioClip& clip = clips[engine::Random::Range(0, static_cast<int>(clips.size()))];
  if (audioSource && clip) audioSource->PlayOneShot(clip, volume);
}

engine::Sequence Thunder::Lightning() {
  // Drawn in the order the flash uses them: the sound, the place, the turn.
  const engine::AudioClip* sound = nullptr;
  if (!lightningSounds.empty())
    sound = &lightningSounds[engine::Random::Range(0, static_cast<int>(lightningSounds.size()))];
  float elapsed = 0, opacity = 1;
  const int i = engine::Random::Range(-3, 3);
  const int j = engine::Random::Range(-1, 1);
  const int turn = engine::Random::Range(-10, 40);
  const engine::Vec3 at = ViewPoint() + engine::Vec3{static_cast<float>(i), static_cast<float>(j), 2};
  engine::Object* copy =
      lightningTemplate ? engine::Instantiate(lightningTemplate, at, engine::Quat::Euler(0, 0, static_cast<float>(turn)))
                        : nullptr;
  // Held in a member so that OnUpdate can remove the picture when the next flash cuts this
  // sequence short.
  flash_ = copy;
  engine::Ref<engine::SpriteDrawer> sprite = copy ? copy->GetComponentInChildren<engine::SpriteDrawer>() : nullptr;
  if (sound && *sound && audioSource) audioSource->PlayOneShot(*sound, 1);
  for (;;) {
    if (elapsed >= lightningLength) {
      if (engine::Object* o = flash_.get(); o && o == copy) engine::Destroy(o);
      flash_ = nullptr;
      co_return;
    }
    const float dt = engine::Time::deltaTime();
    elapsed += dt;
    // Opacity falls by one per second whatever lightningLength is: at the default 0.3 s the copy
    // is removed at about 0.7, not faded to nothing.
    opacity = engine::Clamp01(opacity - dt);
    if (engine::SpriteDrawer* s = sprite.get()) {
      engine::Color c = s->color;
      c.a = opacity;
      s->color = c;
    }
    co_await engine::EndOfFrame{};
  }
}

engine::Sequence Thunder::WindGust() {
  if (windTemplate)
    if (engine::Object* gust = engine::Instantiate(windTemplate, ViewPoint() + engine::Vec3{0, 0, 1}, engine::Quat::Identity()))
      engine::Destroy(gust, std::max(gustLength, 0.0f));
  OneShot(windSounds, 0.4f);
  SetRainForceX(-windForce);
  co_await engine::WaitSeconds{gustLength};
  // The rain returns to this fixed force after a gust, not to the value it had before.
  SetRainForceX(-1);
}

}  // namespace game
