#pragma once
// ParticleEffect: an emitter of short-lived particles (sparks, blood, smoke, flames, rain).
//
// Particles leave the object along its local up axis (`direction`), within `spread`
// degrees, from a disc of `radius`; they move under `gravityModifier` x world gravity and
// `forceOverLifetime` (an acceleration, world axes, when enabled), fade through
// `colorOverLifetime` and grow or shrink through `sizeOverLifetime`. In local simulation
// space particles move with the object; in world space they stay where they were
// emitted. Time is game time (frozen at time scale 0); the effect advances every frame.
//
// Collision: with `collisionEnabled`, particles bounce off the shapes of the physics world
// on the `collidesWith` layers (triggers too, when `collideWithTriggers`). In local space
// a particle's path runs from where the moving object carried it from, so the particles
// of an emitter that moves into a shape hit it (a jump of more than 2 units in one step
// counts as placed, not moved). Each frame,
// every object hit receives OnParticleHit(effect's object) and the effect's own object
// receives OnParticleHit(hit object), once per object hit in that frame.
//
// Drawing: the renderer reads liveParticles(); `sprite` names the particle image asset
// (empty draws a soft round dot), `sortingOrder` orders it among other drawables.

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

class PhysicsWorld;

enum class SimulationSpace : int { Local = 0, World = 1 };

// A value drawn at random between min and max for each particle. In scene files a
// number is a constant and [min, max] a range.
struct FloatRange {
  float min = 0, max = 0;
  constexpr FloatRange() = default;
  constexpr FloatRange(float v) : min(v), max(v) {}
  constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
  bool operator==(const FloatRange&) const = default;
};

template <>
struct FieldCodec<FloatRange> {
  static void Read(const Json& j, FloatRange& v, ReadContext&);
  static Json Write(const FloatRange& v, WriteContext&);
};

// `count` particles at `time` seconds into each cycle, repeated `cycles` times
// `interval` seconds apart.
struct ParticleBurst {
  float time = 0;
  int count = 10;
  int cycles = 1;
  float interval = 0.01f;
  static void Describe(RecordBuilder<ParticleBurst>& b) {
    b.Field("time", &ParticleBurst::time)
        .Field("count", &ParticleBurst::count)
        .Field("cycles", &ParticleBurst::cycles)
        .Field("interval", &ParticleBurst::interval);
  }
};

// Keys of a curve over a particle's life (time 0 = birth, 1 = death), linear between.
struct ColorKey {
  float time = 0;
  Color color;
  static void Describe(RecordBuilder<ColorKey>& b) {
    b.Field("time", &ColorKey::time).Field("color", &ColorKey::color);
  }
};
struct CurveKey {
  float time = 0;
  float value = 1;
  static void Describe(RecordBuilder<CurveKey>& b) {
    b.Field("time", &CurveKey::time).Field("value", &CurveKey::value);
  }
};

// One live particle as the renderer draws it.
struct ParticleView {
  Vec3 position;       // world
  float size = 1;      // world units across
  float rotation = 0;  // degrees about z
  Color color;
};

class ParticleEffect;

// Every effect of a runtime, in the order they were made, for whatever draws them:
// effects join at creation and leave at destruction, so no one searches the scene.
class ParticleEffects : public System {
 public:
  const std::vector<ParticleEffect*>& all() const { return effects_; }
  void Add(ParticleEffect* fx) { effects_.push_back(fx); }
  void Remove(ParticleEffect* fx) { std::erase(effects_, fx); }

 private:
  std::vector<ParticleEffect*> effects_;
};

class ParticleEffect : public Component {
  RICO_COMPONENT(ParticleEffect, Component)
 public:
  // ---- main ----
  float duration = 5;  // length of one emission cycle, seconds
  bool looping = true;
  bool playOnAwake = true;
  FloatRange startLifetime{5};
  FloatRange startSpeed{5};
  FloatRange startSize{1};
  FloatRange startRotation{0};    // degrees
  FloatRange angularVelocity{0};  // degrees per second
  Color startColor;
  float gravityModifier = 0;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;

  // ---- emission ----
  float rateOverTime = 10;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;

  // ---- emitter shape ----
  Vec2 direction{0, 1};  // in the object's own axes
  float spread = 25;     // degrees, whole cone
  float radius = 0;

  // ---- over lifetime ----
  std::vector<ColorKey> colorOverLifetime;  // multiplies startColor; empty = constant
  std::vector<CurveKey> sizeOverLifetime;   // multiplies startSize; empty = constant
  bool forceOverLifetimeEnabled = false;
  Vec2 forceOverLifetime{};

  // ---- collision ----
  bool collisionEnabled = false;
  int collidesWith = -1;  // layer mask; -1 is every layer
  bool collideWithTriggers = true;
  float bounce = 1;        // share of the speed into the surface kept, reversed
  float dampen = 0;        // share of the whole speed lost at a hit
  float lifetimeLoss = 0;  // share of the lifetime lost at a hit (1 ends the particle)

  // ---- drawing ----
  std::string sprite;
  int sortingOrder = 0;

  // ---- control ----
  // Starts (or restarts) emitting from the beginning of a cycle.
  void Play();
  // Stops emitting; live particles finish their lives.
  void Stop();
  // Stops emitting and removes every live particle.
  void StopAndClear();
  void Clear();
  void Emit(int count);
  // Emitting (from Play until Stop, or the end of a non-looping cycle).
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_; }
  // Emitting, or particles still alive.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  void SetStartColor(Color c) { startColor = c; }
  void SetForceOverLifetime(Vec2 f) { forceOverLifetime = f; }
  void SetSimulationSpace(SimulationSpace s) { simulationSpace = s; }

  // Advances the effect by dt game seconds (the engine calls it every frame).
  void Simulate(float dt);
  // Live particles, placed in the world, as of now.
  const std::vector<ParticleView>& liveParticles() const;

  static void Describe(TypeBuilder<ParticleEffect>& t);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  struct Particle {
    Vec3 position;  // in the space of the effect's particles (space_)
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float rotation = 0;
    float spin = 0;
  };
  void EmitOne();
  void ConvertSpace();
  Vec3 ToWorld(Vec3 p) const;
  Vec3 FromWorld(Vec3 p) const;
  float SizeAt(float t) const;
  Color ColorAt(float t) const;
  void Collide(PhysicsWorld& world, Particle& p, Vec3 before, std::vector<Ref<Object>>& hits);
  void DeliverHits(std::vector<Ref<Object>>& hits);

  std::vector<Particle> particles_;
  // Where the object stood at the last step: local particles are carried from there, so
  // a moving emitter's particles sweep through what it passes (a torch falling into water).
  Mat4 lastToWorld_;
  bool haveLast_ = false;
  const Mat4* sweepFrom_ = nullptr;  // set while colliding one step
  SimulationSpace space_ = SimulationSpace::Local;  // space the stored particles are in
  bool playing_ = false;
  float cycleTime_ = 0;
  float emitCarry_ = 0;
  mutable std::vector<ParticleView> views_;
};

}  // namespace engine
