/*
 * Emits, moves, collides and reports the particles of one effect. Each step of Simulate first
 * brings stored particles into the requested space, then emits what the rate and bursts owe, moves
 * and collides every particle, drops the expired ones and only then tells the objects that were
 * hit. Positions and velocities are kept in space_, which may lag behind the public
 * simulationSpace until ConvertSpace runs. Drawing code gets a separate world-space copy from
 * liveParticles.
 */
#include "engine/particles/particle_effect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/shape.hpp"

namespace engine {

RICO_REGISTER(ParticleEffect)
RICO_SERVICE(ParticleEffects)

void FieldCodec<FloatRange>::Read(const Json& j, FloatRange& v, ReadContext&) {
  // A bare number sets min and max alike. A pair may come in either order, since Draw sorts the
  // two.
  if (j.is_number()) {
    v = FloatRange(ReadNumber<float>(j));
    return;
  }
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    v = FloatRange(ReadNumber<float>(j[0]), ReadNumber<float>(j[1]));
    return;
  }
  ThrowExpected("a number or [min, max]", j);
}

Json FieldCodec<FloatRange>::Write(const FloatRange& v, WriteContext&) {
  // A constant goes back out as a plain number, the same form Read accepts: 5 rather than [5, 5].
  if (v.min == v.max) return v.min;
  return Json::array({v.min, v.max});
}

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
  t.Field("duration", &ParticleEffect::duration)
      .Field("looping", &ParticleEffect::looping)
      .Field("playOnAwake", &ParticleEffect::playOnAwake)
      .Field("startLifetime", &ParticleEffect::startLifetime)
      .Field("startSpeed", &ParticleEffect::startSpeed)
      .Field("startSize", &ParticleEffect::startSize)
      .Field("startRotation", &ParticleEffect::startRotation)
      .Field("angularVelocity", &ParticleEffect::angularVelocity)
      .Field("startColor", &ParticleEffect::startColor)
      .Field("gravityModifier", &ParticleEffect::gravityModifier)
      .Field("simulationSpace", &ParticleEffect::simulationSpace)
      .Field("maxParticles", &ParticleEffect::maxParticles)
      .Field("rateOverTime", &ParticleEffect::rateOverTime)
      .Field("bursts", &ParticleEffect::bursts)
      .Field("direction", &ParticleEffect::direction)
      .Field("spread", &ParticleEffect::spread)
      .Field("radius", &ParticleEffect::radius)
      .Field("colorOverLifetime", &ParticleEffect::colorOverLifetime)
      .Field("sizeOverLifetime", &ParticleEffect::sizeOverLifetime)
      .Field("forceOverLifetimeEnabled", &ParticleEffect::forceOverLifetimeEnabled)
      .Field("forceOverLifetime", &ParticleEffect::forceOverLifetime)
      .Field("collisionEnabled", &ParticleEffect::collisionEnabled)
      .Field("collidesWith", &ParticleEffect::collidesWith)
      .Field("collideWithTriggers", &ParticleEffect::collideWithTriggers)
      .Field("bounce", &ParticleEffect::bounce)
      .Field("dampen", &ParticleEffect::dampen)
      .Field("lifetimeLoss", &ParticleEffect::lifetimeLoss)
      .Field("sprite", &ParticleEffect::sprite)
      .Field("sortingOrder", &ParticleEffect::sortingOrder)
      .Op("Play", &ParticleEffect::Play)
      .Op("Stop", &ParticleEffect::Stop)
      .Op("Clear", &ParticleEffect::Clear)
      .Op("Emit", &ParticleEffect::Emit);
}

namespace {

float Draw(const FloatRange& r) {
  // A constant takes nothing from the runtime's random generator, so it does not shift the numbers
  // drawn after it.
  if (r.min == r.max) return r.min;
  return Runtime::Current().random().Range(std::min(r.min, r.max), std::max(r.min, r.max));
}

float Mix(float a, float b, float t) {
  return a + (b - a) * t;
}
Color Mix(Color a, Color b, float t) {
  return Color::Lerp(a, b, t);
}

// Keys must be in rising time; they are not sorted here. Outside the first and last key the end
// value holds. With values 1 at time 0 and 3 at time 0.5, t = 0.25 gives u = 0.5 and the result 2.
// Two keys at the same time make a sudden step.
template <class Key, class V, class Get>
V Sample(const std::vector<Key>& keys, float t, V fallback, Get get) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      float u = span > 0 ? (t - keys[i - 1].time) / span : 1;
      return Mix(get(keys[i - 1]), get(keys[i]), u);
    }
  }
  return get(keys.back());
}

bool Receives(const Object& o) {
  return o.IsAlive() && !o.IsDestroyed() && o.activeInHierarchy();
}

// Handlers may destroy either object or change the component list while it is being walked. Hence
// the walk goes by index and checks both objects before each call. The count is taken up front, so
// components appended by a handler do not get this hit.
void SendHit(Object& to, Object& other) {
  Ref<Object> keep(&to);
  Ref<Object> otherKeep(&other);
  size_t n = to.components().size();
  for (size_t i = 0; i < n; ++i) {
    if (!keep || !otherKeep || !Receives(to) || i >= to.components().size()) return;
    Component* c = to.components()[i].get();
    if (!c->IsDestroyed()) c->OnParticleHit(other);
  }
}

}  // namespace

float ParticleEffect::SizeAt(float t) const {
  return Sample(sizeOverLifetime, t, 1.0f, [](const CurveKey& k) { return k.value; });
}

Color ParticleEffect::ColorAt(float t) const {
  return Sample(colorOverLifetime, t, Color::White(), [](const ColorKey& k) { return k.color; });
}

// ---------------------------------------------------------------- control

void ParticleEffect::OnCreate() { Runtime::Current().GetSystem<ParticleEffects>().Add(this); }

void ParticleEffect::OnDestroy() {
  if (auto* list = Runtime::Current().FindSystem<ParticleEffects>()) list->Remove(this);
}

void ParticleEffect::OnEnable() {
  space_ = simulationSpace;
  if (playOnAwake) Play();
}

void ParticleEffect::OnUpdate() {
  Simulate(Time::deltaTime());
}

void ParticleEffect::Play() {
  // Particles from an earlier run stay alive and still count towards maxParticles.
  playing_ = true;
  cycleTime_ = 0;
  emitCarry_ = 0;
  // Bursts at time 0 fire with the next advance, which starts at 0.
}

void ParticleEffect::Stop() {
  playing_ = false;
}

void ParticleEffect::StopAndClear() {
  Stop();
  Clear();
}

void ParticleEffect::Clear() {
  particles_.clear();
}

// Works whether or not the effect is playing. Converting first keeps new particles in the same
// space as the stored ones. Whatever exceeds maxParticles is silently dropped, and a negative
// limit counts as 0.
void ParticleEffect::Emit(int count) {
  ConvertSpace();
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(0, maxParticles); ++i)
    EmitOne();
}

Vec3 ParticleEffect::ToWorld(Vec3 p) const {
  return space_ == SimulationSpace::Local ? transform().TransformPoint(p) : p;
}
Vec3 ParticleEffect::FromWorld(Vec3 p) const {
  return space_ == SimulationSpace::Local ? transform().InverseTransformPoint(p) : p;
}

void ParticleEffect::ConvertSpace() {
  if (space_ == simulationSpace) return;
  // Changed at run time: keep every live particle where it is in the world.
  for (Particle& p : particles_) {
    Vec3 w = ToWorld(p.position);
    Vec3 wv =
        space_ == SimulationSpace::Local ? transform().TransformVector(p.velocity) : p.velocity;
    // ToWorld and FromWorld both consult space_, so it is switched to the new space for the way
    // back and restored for the next particle.
    SimulationSpace old = space_;
    space_ = simulationSpace;
    p.position = FromWorld(w);
    p.velocity =
        space_ == SimulationSpace::Local ? transform().WorldToLocal().MultiplyVector(wv) : wv;
    space_ = old;
  }
  space_ = simulationSpace;
}

void ParticleEffect::EmitOne() {
  auto& rnd = Runtime::Current().random();
  Particle p;
  // The spread is the whole angle: 25 turns the direction by -12.5 to 12.5 degrees.
  float half = spread * 0.5f;
  float turn = (half != 0 ? rnd.Range(-half, half) : 0) * kDeg2Rad;
  Vec2 d = direction.Normalized();
  // A zero direction has no heading, so up is used.
  if (d == Vec2{}) d = {0, 1};
  float cs = std::cos(turn), sn = std::sin(turn);
  Vec2 dir{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
  Vec2 local{};
  if (radius > 0) {
    float a = rnd.Range(0.0f, 2 * kPi);
    // The square root spreads particles evenly over the disc. A draw of 0.25 gives half the
    // radius, and that inner circle holds a quarter of the area.
    float r = radius * std::sqrt(rnd.Value01());
    local = {std::cos(a) * r, std::sin(a) * r};
  }
  float speed = Draw(startSpeed);
  if (space_ == SimulationSpace::Local) {
    p.position = Vec3(local);
    p.velocity = Vec3(dir * speed);
  } else {
    p.position = transform().TransformPoint(Vec3(local));
    p.velocity = transform().TransformDirection(Vec3(dir)) * speed;
  }
  // Kept above zero because age is later divided by it.
  p.lifetime = std::max(1e-3f, Draw(startLifetime));
  p.size = Draw(startSize);
  p.rotation = Draw(startRotation);
  p.spin = Draw(angularVelocity);
  particles_.push_back(p);
}

// ---------------------------------------------------------------- simulation

void ParticleEffect::Simulate(float dt) {
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  ConvertSpace();
  const int cap = std::max(0, maxParticles);

  if (playing_) {
    float t0 = cycleTime_, t1 = cycleTime_ + dt;
    int due = 0;
    if (rateOverTime > 0) {
      // The fraction is carried over so that slow rates still emit. At rate 10 and dt 0.25, the
      // first step owes 2.5, emits 2 and keeps 0.5; the next reaches 3 and emits 3.
      emitCarry_ += rateOverTime * dt;
      due = static_cast<int>(emitCarry_);
      emitCarry_ -= static_cast<float>(due);
    }
    for (const ParticleBurst& b : bursts)
      for (int c = 0; c < std::max(1, b.cycles); ++c) {
        float bt = b.time + static_cast<float>(c) * b.interval;
        // The step includes its start but not its end, so within a cycle a burst on the border of
        // two steps belongs to the later one. Time 1, 3 cycles and interval 0.5 fire at 1, 1.5 and
        // 2.
        if (bt >= t0 && bt < t1) due += std::max(0, b.count);
      }
    // Particles over the limit are lost, not owed to a later step.
    for (int i = 0; i < due && static_cast<int>(particles_.size()) < cap; ++i) EmitOne();
    cycleTime_ = t1;
    float cycle = duration > 0 ? duration : 0;
    if (cycleTime_ >= cycle) {
      if (looping && cycle > 0) {
        // Keeps the overshoot so that cycles do not drift: with duration 5, a time of 5.25 becomes
        // 0.25.
        cycleTime_ = std::fmod(cycleTime_, cycle);
      } else {
        playing_ = false;  // a single cycle ends; its particles live on
      }
    }
  }

  // Acceleration in the particles' own space.
  Vec3 accel{};
  if (gravityModifier != 0) {
    // Used when no physics world exists; looking it up does not create one.
    Vec2 g{0, -9.81f};
    if (auto* w = Runtime::Current().FindSystem<PhysicsWorld>()) g = w->gravity();
    accel += Vec3(g * gravityModifier);
  }
  if (forceOverLifetimeEnabled) accel += Vec3(forceOverLifetime);
  if (space_ == SimulationSpace::Local && accel != Vec3{})
    accel = transform().WorldToLocal().MultiplyVector(accel);

  PhysicsWorld* world = nullptr;
  if (collisionEnabled && !particles_.empty()) {
    world = &Runtime::Current().GetSystem<PhysicsWorld>();
    // Done once for the whole step, since Collide casts its rays without syncing.
    world->SyncTransforms();
  }
  std::vector<Ref<Object>> hits;
  const Mat4 toWorld = transform().LocalToWorld();
  constexpr float kMaxSweep = 2;
  // The old placement serves only local particles, and only after a first step. The jump test
  // looks at the object's translation alone.
  sweepFrom_ = space_ == SimulationSpace::Local && haveLast_ &&
                       (toWorld.Translation() - lastToWorld_.Translation()).Magnitude() <= kMaxSweep
                   ? &lastToWorld_
                   : nullptr;
  for (Particle& p : particles_) {
    p.age += dt;
    // Particles that expire in this step neither move nor hit anything; they are erased after the
    // loop.
    if (p.age >= p.lifetime) continue;
    Vec3 before = p.position;
    p.velocity += accel * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    if (world) Collide(*world, p, before, hits);
  }
  // This points at lastToWorld_, so it is dropped before that matrix is overwritten.
  sweepFrom_ = nullptr;
  lastToWorld_ = toWorld;
  haveLast_ = true;
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  // Comes last because a handler may call Clear or Emit on this very effect, which would change
  // particles_ under the loop above.
  if (!hits.empty()) DeliverHits(hits);
}

void ParticleEffect::Collide(PhysicsWorld& world, Particle& p, Vec3 before,
                             std::vector<Ref<Object>>& hits) {
  // The path starts where the particle stood in the world before this step, carried by the
  // object's old placement if there is one.
  Vec3 w0 = sweepFrom_ ? sweepFrom_->MultiplyPoint(before) : ToWorld(before), w1 = ToWorld(p.position);
  Vec2 move = w1.xy() - w0.xy();
  float len = move.Magnitude();
  if (len <= 0) return;
  auto hit = world.RaycastNoSync(w0.xy(), move, len, static_cast<uint32_t>(collidesWith),
                                 collideWithTriggers);
  if (!hit) return;
  Object* obj = hit->object.get();
  // The effect's own shapes still deflect particles, but the object is not told of hitting itself.
  if (obj && obj != &gameObject()) {
    bool seen = false;
    for (const auto& h : hits) seen = seen || h.get() == obj;
    if (!seen) hits.emplace_back(obj);
  }
  // The speed into the surface comes back scaled by `bounce`; the whole speed loses `dampen`.
  Vec3 wv = space_ == SimulationSpace::Local ? transform().TransformVector(p.velocity) : p.velocity;
  Vec2 v = wv.xy(), n = hit->normal;
  // For v = (3, -4), n = (0, 1) and bounce 0.5, vn is (0, -4) and the bounced speed (3, 2); a
  // dampen of 0.5 then leaves (1.5, 1).
  Vec2 vn = n * Vec2::Dot(v, n);
  Vec2 out = (v - vn - vn * bounce) * (1 - Clamp01(dampen));
  Vec3 newV{out.x, out.y, wv.z};
  p.velocity =
      space_ == SimulationSpace::Local ? transform().WorldToLocal().MultiplyVector(newV) : newV;
  // Set slightly off the surface so that the next ray does not start on it. The rest of this
  // step's path is given up.
  p.position = FromWorld(Vec3(hit->point + n * 1e-3f, w1.z));
  // With a loss of 0.25 and a lifetime of 4 the particle ages by one second. A loss of 1 or more
  // ends it in this same step; negative values count as 0.
  p.age += p.lifetime * std::max(0.0f, lifetimeLoss);
}

void ParticleEffect::DeliverHits(std::vector<Ref<Object>>& hits) {
  Ref<Object> self(&gameObject());
  for (const auto& h : hits) {
    Object* other = h.get();
    // Earlier handlers may have destroyed either object, so both are checked for each pair, and
    // again before the second message.
    if (!other || !self) continue;
    SendHit(*other, *self);
    if (self && h) SendHit(*self, *other);
  }
}

// The returned list is one buffer refilled by each call, so a caller must not hold on to its
// contents. Colour is worked out from startColor as it is now, so changing it tints living
// particles too, whereas size was drawn at birth.
const std::vector<ParticleView>& ParticleEffect::liveParticles() const {
  views_.clear();
  views_.reserve(particles_.size());
  for (const Particle& p : particles_) {
    float t = p.lifetime > 0 ? p.age / p.lifetime : 1;
    Color k = ColorAt(t);
    ParticleView v;
    v.position = ToWorld(p.position);
    v.size = p.size * SizeAt(t);
    v.rotation = p.rotation;
    v.color = {startColor.r * k.r, startColor.g * k.g, startColor.b * k.b, startColor.a * k.a};
    views_.push_back(v);
  }
  return views_;
}

}  // namespace engine
