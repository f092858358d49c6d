/*
 * Keeps a Box2D body and its object's transform in agreement and applies the component's settings
 * to that body. Settings live in fields, so they can be changed while the body is out of the
 * world; CreateBody copies them in and ApplyConstraints adds the joint for frozen axes. Agreement
 * rests on `syncedCount_`: if the transform's change count differs from it, SyncSelf takes the
 * object's placement before a read or teleport, while WriteBackAfterStep lets the body's placement
 * win after a step. Creating and destroying bodies is refused while the world is locked in a step.
 */
#include "engine/physics/physics_body.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/detail/box2d_bridge.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/shape.hpp"

namespace engine {

RICO_REGISTER(PhysicsBody)

namespace {

// Kinds other than kinematic and static become dynamic; SetBodyType turns unknown values away
// before they are stored.
b2BodyType ToB2Type(BodyType t) {
  switch (t) {
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}

// A turn about z given the cosine and sine of its angle, without trigonometry: the
// half-angle quaternion is (0, 0, s, 1 + c) normalised.
Quat TurnZ(float c, float s) {
  // A quarter turn has c = 0 and s = 1, so n is about 1.414 and the result is (0, 0, 0.707,
  // 0.707). At half a turn c is -1 and s is 0, so n is 0 and the division has to be avoided.
  float n = std::sqrt(s * s + (1 + c) * (1 + c));
  if (n < 1e-6f) return {0, 0, 1, 0};  // half a turn
  return {0, 0, s / n, (1 + c) / n};
}

bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

PhysicsBody::PhysicsBody() = default;

// The Box2D body belongs to the world, so it is only destroyed while a runtime and its
// PhysicsWorld still exist. At shutdown they may be gone first, and world() could not be used.
PhysicsBody::~PhysicsBody() {
  if (body_ && Runtime::HasCurrent() && Runtime::Current().FindSystem<PhysicsWorld>())
    DestroyBody(false);
}

// Values go through the public setters, so loaded or edited data meets the same range checks as
// calls from code.
void PhysicsBody::Describe(TypeBuilder<PhysicsBody>& t) {
  t.Property("bodyType", &PhysicsBody::bodyType, &PhysicsBody::SetBodyType)
      .Property("mass", &PhysicsBody::mass, &PhysicsBody::SetMass)
      .Property("useAutoMass", &PhysicsBody::useAutoMass, &PhysicsBody::SetUseAutoMass)
      .Property("gravityScale", &PhysicsBody::gravityScale, &PhysicsBody::SetGravityScale)
      .Property("drag", &PhysicsBody::drag, &PhysicsBody::SetDrag)
      .Property("angularDrag", &PhysicsBody::angularDrag, &PhysicsBody::SetAngularDrag)
      .Property("constraints", &PhysicsBody::constraints, &PhysicsBody::SetConstraints)
      .Property("sleepMode", &PhysicsBody::sleepMode, &PhysicsBody::SetSleepMode)
      .Property("collisionDetection", &PhysicsBody::collisionDetection,
                &PhysicsBody::SetCollisionDetection)
      .Property("material", &PhysicsBody::materialCopy, &PhysicsBody::SetSharedMaterial)
      .Op("WakeUp", &PhysicsBody::WakeUp)
      .Op("Sleep", &PhysicsBody::Sleep);
}

PhysicsWorld& PhysicsBody::world() const {
  return Runtime::Current().GetSystem<PhysicsWorld>();
}

// ---------------------------------------------------------------- life in the world

void PhysicsBody::OnEnable() {
  CreateBody();
}

void PhysicsBody::OnDisable() {
  // A removed body component hands its shapes to the next body up (or to the scenery);
  // a disabled one, or one whose object goes, takes them out with it.
  DestroyBody(IsDestroyed() && !gameObject().IsDestroyed() && gameObject().activeInHierarchy());
}

void PhysicsBody::CreateBody() {
  // A second call must not make a second body, since `body_` holds just one and the first would
  // stay in the world without an owner.
  if (body_) return;
  PhysicsWorld& w = world();
  if (w.locked()) {
    LogError(gameObject().Path() + ": a body cannot enter the world during the physics step");
    return;
  }
  // Box2D takes only a position and an angle; scale and mirroring cannot be put in the body
  // definition.
  const Affine2 wm = PlanarOf(transform().LocalToWorld());
  b2BodyDef def;
  def.type = ToB2Type(bodyType_);
  def.position.Set(wm.tx, wm.ty);
  def.angle = PlanarAngle(wm);
  def.linearDamping = drag_;
  def.angularDamping = angularDrag_;
  def.gravityScale = gravityScale_;
  def.fixedRotation = (constraints_ & Constraints::FreezeRotation) != 0;
  def.bullet = collisionDetection_ == CollisionDetection::Continuous;
  def.allowSleep = sleepMode_ != SleepMode::NeverSleep;
  def.awake = sleepMode_ != SleepMode::StartAsleep;
  // The way back from a b2Body to its component, valid because DestroyBody removes the b2Body
  // before the component is gone.
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  body_ = w.b2world().CreateBody(&def);
  tf_ = &transform();
  // Needs both `body_` and `tf_` to be set up: it records the new body's placement as already
  // written, so the first write-back has something to compare with.
  SetBase(def.angle);
  w.AddBody(*this);
  // MovePosition and MoveRotation store their target even without a body; a target given before
  // the body entered is queued now.
  if (movePosition_ || moveRotation_) w.QueueMove(*this);
  w.BodyEntered(*this);
  // Comes last because the joint for frozen axes is anchored at the centre of mass, which depends
  // on the shapes the body has by then.
  ApplyConstraints();
}

void PhysicsBody::DestroyBody(bool rehomeShapes) {
  if (!body_) return;
  PhysicsWorld& w = world();
  if (w.locked()) {
    LogError(gameObject().Path() + ": a body cannot leave the world during the physics step");
    return;
  }
  w.RemoveBody(*this);
  b2Body* b = body_;
  // Cleared before the Box2D call, so that callbacks fired during the destruction already see this
  // component as out of the world.
  body_ = nullptr;
  // Box2D ends the contacts and says goodbye to the fixtures and joints it takes along.
  w.b2world().DestroyBody(b);
  // Box2D destroys the joints of a body together with it, so the pointer is dropped without a
  // DestroyJoint call. Pending moves go too, so a body that enters again does not jump to an old
  // target.
  constraintJoint_ = nullptr;
  movePosition_.reset();
  moveRotation_.reset();
  restoreVelocity_ = false;
  if (rehomeShapes) w.RehomeShapes(gameObject());
}

void PhysicsBody::ConstraintJointGone() {
  constraintJoint_ = nullptr;
}

// Must run again after anything that makes Box2D recompute the mass from densities, or a given
// `mass_` would be lost. Bodies that are not dynamic have no mass in the solver and are skipped.
void PhysicsBody::RefreshMass() {
  if (!body_ || body_->GetType() != b2_dynamicBody) return;
  if (useAutoMass_) {
    body_->ResetMassData();
    return;
  }
  // The shapes decide where the mass sits and how it spreads; `mass` decides how much.
  float m0 = 0;
  b2Vec2 c0(0, 0);
  float i0 = 0;
  // Sums mass, mass-weighted centre and inertia over the fixtures; Box2D gives each inertia about
  // the body's origin, so they can simply be added.
  for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
    b2MassData md;
    f->GetShape()->ComputeMass(&md, f->GetDensity() > 0 ? f->GetDensity() : 0);
    m0 += md.mass;
    c0 += md.mass * md.center;
    i0 += md.I;
  }
  b2MassData out;
  out.mass = mass_;
  if (m0 > 0) {
    c0 *= 1.0f / m0;
    // Inertia is moved to the centre of mass, scaled by the mass ratio, then moved back to the
    // origin, where SetMassData expects it. A unit square of density 1 centred at (2, 0) has m0 =
    // 1 and i0 = 4.167, so iCentre is 0.167; with `mass_` 3 the result is 0.167 * 3 + 3 * 4 =
    // 12.5.
    float iCentre = i0 - m0 * b2Dot(c0, c0);
    out.center = c0;
    out.I = iCentre * (mass_ / m0) + mass_ * b2Dot(c0, c0);
  } else {
    // Nothing with area (edges only, or no shapes): turn like a unit square of that mass.
    out.center.SetZero();
    // A square of side 1 has inertia m * (1 + 1) / 12 about its centre, which is m / 6.
    out.I = mass_ / 6.0f;
  }
  body_->SetMassData(&out);
}

// Safe to repeat: the old joint is removed first, so there is at most one. Call it again whenever
// flags, body type or placement change, since the joint keeps the world point it was made with.
void PhysicsBody::ApplyConstraints() {
  if (!body_) return;
  PhysicsWorld& w = world();
  if (constraintJoint_) {
    w.b2world().DestroyJoint(constraintJoint_);
    constraintJoint_ = nullptr;
  }
  bool freezeTurn = (constraints_ & Constraints::FreezeRotation) != 0;
  // Compared first because setting the flag also resets the mass; at creation the body definition
  // already carries it, so nothing happens here then.
  if (body_->IsFixedRotation() != freezeTurn) {
    body_->SetFixedRotation(freezeTurn);  // Box2D recomputes the mass from densities
    RefreshMass();
  }
  // Only dynamic bodies are moved by contacts and forces, so others need no joint to hold them.
  if (body_->GetType() != b2_dynamicBody) return;
  bool fx = (constraints_ & Constraints::FreezePositionX) != 0;
  bool fy = (constraints_ & Constraints::FreezePositionY) != 0;
  if (!fx && !fy) return;
  // Frozen axes are held by a joint to the world at the centre of mass, so the solver
  // knows the body cannot give way there (contacts push the other body instead).
  b2Vec2 v = body_->GetLinearVelocity();
  // Speed along a frozen axis is removed at once, rather than left for the new joint to stop with
  // a jerk.
  body_->SetLinearVelocity(b2Vec2(fx ? 0 : v.x, fy ? 0 : v.y));
  // The body's address with its lowest bit set. Alignment leaves that bit free, so it can mark a
  // constraint joint, but it has to be cleared before the value is used as a pointer.
  uintptr_t tag = reinterpret_cast<uintptr_t>(this) | 1u;
  b2Vec2 c = body_->GetWorldCenter();
  // With both axes frozen a revolute joint pins the centre and leaves turning free; FreezeRotation
  // is handled separately by the fixed-rotation flag.
  if (fx && fy) {
    b2RevoluteJointDef d;
    d.Initialize(w.groundBody(), body_, c);
    d.userData.pointer = tag;
    constraintJoint_ = w.b2world().CreateJoint(&d);
  } else {
    b2WheelJointDef d;
    // The axis given is the one that stays free: a wheel joint blocks movement across it, so
    // freezing x passes (0, 1). Its spring is off by default, so sliding along the axis and
    // turning are not resisted.
    d.Initialize(w.groundBody(), body_, c, fx ? b2Vec2(0, 1) : b2Vec2(1, 0));
    d.userData.pointer = tag;
    constraintJoint_ = w.b2world().CreateJoint(&d);
  }
}

// ---------------------------------------------------------------- transform sync

void PhysicsBody::PlaceFromTransform() {
  if (!body_) return;
  const Affine2 wm = PlanarOf(transform().LocalToWorld());
  float th = PlanarAngle(wm);
  body_->SetTransform(b2Vec2(wm.tx, wm.ty), th);
  // Has to follow SetTransform, because SetBase copies the body's new placement into `written_`.
  SetBase(th);
  // Shapes on this object move with it, unless its scale or mirroring changed.
  for (Shape* s : gameObject().GetComponents<Shape>())
    if (s->attachedBody() == this) s->RefitIfMoved();
  // The old joint is still anchored at the previous place and would pull the body back there.
  if (constraintJoint_) ApplyConstraints();
  if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
}

// Stores the object's full rotation together with the body angle it belongs to. WriteTransform
// later adds only the turn made since, so tilt out of the plane and mirroring are not lost to a
// plain angle.
void PhysicsBody::SetBase(float angle) {
  Transform& t = transform();
  baseRotation_ = t.rotation();
  baseIsIdentity_ = baseRotation_ == Quat{};
  baseSin_ = std::sin(angle);
  baseCos_ = std::cos(angle);
  baseZ_ = t.position().z;
  syncedCount_ = t.changeCount();
  if (body_) {
    const b2Transform& xf = body_->GetTransform();
    written_[0] = xf.p.x, written_[1] = xf.p.y, written_[2] = xf.q.s, written_[3] = xf.q.c;
  }
}

void PhysicsBody::WriteTransform() {
  // Runs for every awake body after every step, so it avoids trigonometry: the turn made
  // since the object last placed the body comes from the body's rotation (cos, sin).
  const b2Transform& xf = body_->GetTransform();
  // Cosine and sine of the body's angle minus the base angle, by the subtraction formulas. With a
  // base of 30 degrees and a body at 90, c = 0 * 0.866 + 1 * 0.5 = 0.5 and s = 1 * 0.866 - 0 * 0.5
  // = 0.866, a turn of 60 degrees.
  float c = xf.q.c * baseCos_ + xf.q.s * baseSin_;
  float s = xf.q.s * baseCos_ - xf.q.c * baseSin_;
  Transform& t = *tf_;
  Quat turn = TurnZ(c, s);
  Quat world = baseIsIdentity_ ? turn : turn * baseRotation_;
  Transform* parent = t.parent();
  if (!parent) {
    t.SetPositionAndRotation({xf.p.x, xf.p.y, baseZ_}, world);
  } else {
    // A part nested in another (a figure's limbs): its place in the parent's frame by
    // the inverse of the parent's planar placement, as long as that keeps z apart.
    const Mat4& pm = parent->LocalToWorld();
    const Affine2 pa = PlanarOf(pm);
    float det = pa.Det();
    bool planar = pm.m[0][2] == 0 && pm.m[1][2] == 0 && pm.m[2][0] == 0 && pm.m[2][1] == 0 &&
                  std::fabs(pm.m[2][2]) > 1e-12f && std::fabs(det) > 1e-12f;
    if (!planar) {
      t.SetPositionAndRotation({xf.p.x, xf.p.y, baseZ_}, world);
    } else {
      // Inverse of the parent's 2x2 part applied to the offset from the parent. A parent at (1, 0)
      // with scale 2 and a body at (5, 0) give det = 4, dx = 4 and a local x of 2 * 4 / 4 = 2.
      float inv = 1.0f / det, dx = xf.p.x - pa.tx, dy = xf.p.y - pa.ty;
      Vec3 local{(pa.d * dx - pa.c * dy) * inv, (pa.a * dy - pa.b * dx) * inv, (baseZ_ - pm.m[2][3]) / pm.m[2][2]};
      t.SetLocalPositionAndRotation(local, parent->rotation().Inverse() * world);
    }
  }
  // Read after the write, so the body's own write is not taken for a move by game code, which
  // would place the body from its object again.
  syncedCount_ = t.changeCount();
  written_[0] = xf.p.x;
  written_[1] = xf.p.y;
  written_[2] = xf.q.s;
  written_[3] = xf.q.c;
}

// Expects a body in the world and parents handled before their children, since a parent's write
// can still shift a child.
void PhysicsBody::WriteBackAfterStep() {
  // An object dragged by its parent's write-back is put back where its body is.
  if (tf_->changeCount() != syncedCount_) {
    WriteTransform();
    return;
  }
  // Tested only after the change count: a sleeping body has not moved, but its object may have
  // been carried along by a parent.
  if (!body_->IsAwake()) return;
  const b2Transform& xf = body_->GetTransform();
  if (xf.p.x == written_[0] && xf.p.y == written_[1] && xf.q.s == written_[2] &&
      xf.q.c == written_[3])
    return;
  WriteTransform();
}

// Const so that getters such as position() can call it; it may still move the body. Without a body
// it does nothing.
void PhysicsBody::SyncSelf() const {
  if (body_ && tf_->changeCount() != syncedCount_)
    const_cast<PhysicsBody*>(this)->PlaceFromTransform();
}

// ---------------------------------------------------------------- kind, mass, damping

void PhysicsBody::SetBodyType(BodyType type) {
  if (type != BodyType::Dynamic && type != BodyType::Kinematic && type != BodyType::Static) {
    LogWarning(TypeName() + ": bodyType must be 0 (dynamic), 1 (kinematic) or 2 (static); kept " +
               std::to_string(static_cast<int>(bodyType_)));
    return;
  }
  bodyType_ = type;
  // The kind is stored even without a body, for CreateBody to use later.
  if (!body_ || body_->GetType() == ToB2Type(type)) return;
  body_->SetType(ToB2Type(type));
  // SetType makes Box2D recompute the mass from densities, so the given mass is put back. The
  // joint for frozen axes then has to be made or dropped, as it exists for dynamic bodies only.
  RefreshMass();
  ApplyConstraints();
}

// Asks the solver only for a dynamic body in the world with automatic mass; in every other case
// the stored setting is returned, whatever the kind of body.
float PhysicsBody::mass() const {
  if (useAutoMass_ && body_ && body_->GetType() == b2_dynamicBody) return body_->GetMass();
  return mass_;
}

void PhysicsBody::SetMass(float mass) {
  if (!std::isfinite(mass) || mass <= 0) {
    LogWarning(TypeName() + ": mass must be above 0; kept " + std::to_string(mass_));
    return;
  }
  mass_ = mass;
  RefreshMass();
}

void PhysicsBody::SetUseAutoMass(bool on) {
  useAutoMass_ = on;
  RefreshMass();
}

float PhysicsBody::inertia() const {
  if (!body_) return 0;
  b2Vec2 c = body_->GetLocalCenter();
  // Box2D reports inertia about the body's origin, so the share due to the centre's offset is
  // taken off: 12.5 with mass 3 and a centre 2 away gives 12.5 - 3 * 4 = 0.5.
  return body_->GetInertia() - body_->GetMass() * b2Dot(c, c);
}

Vec2 PhysicsBody::centerOfMass() const {
  SyncSelf();
  return body_ ? FromB2(body_->GetWorldCenter()) : transform().position().xy();
}

void PhysicsBody::SetGravityScale(float scale) {
  if (!std::isfinite(scale)) {
    LogWarning(TypeName() + ": gravityScale must be finite");
    return;
  }
  gravityScale_ = scale;
  if (body_) {
    body_->SetGravityScale(scale);
    // A sleeping body is not simulated and would hang where it is until something else woke it.
    body_->SetAwake(true);
  }
}

void PhysicsBody::SetDrag(float drag) {
  if (!std::isfinite(drag) || drag < 0) {
    LogWarning(TypeName() + ": drag must be 0 or more; kept " + std::to_string(drag_));
    return;
  }
  drag_ = drag;
  if (body_) body_->SetLinearDamping(drag);
}

void PhysicsBody::SetAngularDrag(float drag) {
  if (!std::isfinite(drag) || drag < 0) {
    LogWarning(TypeName() + ": angularDrag must be 0 or more; kept " +
               std::to_string(angularDrag_));
    return;
  }
  angularDrag_ = drag;
  if (body_) body_->SetAngularDamping(drag);
}

// ---------------------------------------------------------------- motion

Vec2 PhysicsBody::velocity() const {
  return body_ ? FromB2(body_->GetLinearVelocity()) : Vec2{};
}

void PhysicsBody::SetVelocity(Vec2 v) {
  if (!Finite(v)) {
    LogWarning(gameObject().Path() + ": velocity must be finite; kept the old one");
    return;
  }
  // Without a body the value is dropped, not kept for later.
  if (body_) body_->SetLinearVelocity(ToB2(v));
}

float PhysicsBody::angularVelocity() const {
  return body_ ? body_->GetAngularVelocity() * kRad2Deg : 0;
}

void PhysicsBody::SetAngularVelocity(float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond)) {
    LogWarning(gameObject().Path() + ": angular velocity must be finite; kept the old one");
    return;
  }
  if (body_) body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

Vec2 PhysicsBody::GetPointVelocity(Vec2 p) const {
  return body_ ? FromB2(body_->GetLinearVelocityFromWorldPoint(engine::ToB2(p))) : Vec2{};
}

Vec2 PhysicsBody::position() const {
  SyncSelf();
  return body_ ? FromB2(body_->GetPosition()) : transform().position().xy();
}

float PhysicsBody::rotation() const {
  SyncSelf();
  if (body_) return body_->GetAngle() * kRad2Deg;
  return PlanarAngle(PlanarOf(transform().LocalToWorld())) * kRad2Deg;
}

void PhysicsBody::SetPosition(Vec2 p) {
  if (!Finite(p)) {
    LogWarning(gameObject().Path() + ": position must be finite; kept the old one");
    return;
  }
  if (!body_) {
    transform().SetPosition({p.x, p.y, transform().position().z});
    return;
  }
  if (world().locked()) return;
  // Takes over a rotation or move made on the transform since the last sync; otherwise the old
  // angle would be used and written back over it.
  SyncSelf();
  body_->SetTransform(engine::ToB2(p), body_->GetAngle());
  WriteTransform();
  if (constraintJoint_) ApplyConstraints();
  if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
}

void PhysicsBody::SetRotation(float degrees) {
  if (!std::isfinite(degrees)) {
    LogWarning(gameObject().Path() + ": rotation must be finite; kept the old one");
    return;
  }
  if (!body_) {
    Vec3 e = transform().eulerAngles();
    transform().SetEulerAngles({e.x, e.y, degrees});
    return;
  }
  if (world().locked()) return;
  SyncSelf();
  body_->SetTransform(body_->GetPosition(), degrees * kDeg2Rad);
  WriteTransform();
  if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
}

void PhysicsBody::MovePosition(Vec2 p) {
  if (!Finite(p)) {
    LogWarning(gameObject().Path() + ": MovePosition needs a finite position");
    return;
  }
  movePosition_ = p;
  if (body_) world().QueueMove(*this);
}

void PhysicsBody::MoveRotation(float degrees) {
  if (!std::isfinite(degrees)) {
    LogWarning(gameObject().Path() + ": MoveRotation needs a finite angle");
    return;
  }
  // Held in radians, unlike the argument. A second call before the step replaces the first target.
  moveRotation_ = degrees * kDeg2Rad;
  if (body_) world().QueueMove(*this);
}

// ---------------------------------------------------------------- forces

void PhysicsBody::AddForce(Vec2 f) {
  // The last argument wakes the body, since Box2D ignores forces on sleeping ones. A force that is
  // not finite is dropped without a warning, as it would spoil the velocity for good.
  if (body_ && Finite(f)) body_->ApplyForceToCenter(engine::ToB2(f), true);
}
void PhysicsBody::AddForceAtPosition(Vec2 f, Vec2 p) {
  // A point off the centre of mass also turns the body: force (0, 2) applied 3 to the right of it
  // adds a torque of 6.
  if (body_ && Finite(f) && Finite(p)) body_->ApplyForce(engine::ToB2(f), engine::ToB2(p), true);
}
void PhysicsBody::AddImpulse(Vec2 j) {
  if (body_ && Finite(j)) body_->ApplyLinearImpulseToCenter(engine::ToB2(j), true);
}
void PhysicsBody::AddImpulseAtPosition(Vec2 j, Vec2 p) {
  if (body_ && Finite(j) && Finite(p))
    body_->ApplyLinearImpulse(engine::ToB2(j), engine::ToB2(p), true);
}
void PhysicsBody::AddTorque(float t) {
  if (body_ && std::isfinite(t)) body_->ApplyTorque(t, true);
}
void PhysicsBody::AddAngularImpulse(float j) {
  if (body_ && std::isfinite(j)) body_->ApplyAngularImpulse(j, true);
}

// ---------------------------------------------------------------- constraints, sleep

void PhysicsBody::SetConstraints(int flags) {
  if (flags < 0 || flags > Constraints::FreezeAll) {
    LogWarning(TypeName() + ": constraints must be flags 0-7 (1 x, 2 y, 4 rotation); kept " +
               std::to_string(constraints_));
    return;
  }
  constraints_ = flags;
  if (body_) {
    // Rebuilds the joint at the present centre of mass, so an axis is frozen where the body is
    // now.
    ApplyConstraints();
    body_->SetAwake(true);
  }
}

void PhysicsBody::SetFreezeRotation(bool on) {
  SetConstraints(on ? (constraints_ | Constraints::FreezeRotation)
                    : (constraints_ & ~Constraints::FreezeRotation));
}

void PhysicsBody::SetSleepMode(SleepMode mode) {
  if (mode != SleepMode::NeverSleep && mode != SleepMode::StartAwake &&
      mode != SleepMode::StartAsleep) {
    LogWarning(TypeName() + ": sleepMode must be 0 (never), 1 (start awake) or 2 (start asleep)");
    return;
  }
  sleepMode_ = mode;
  // Only permission to sleep changes on a live body; whether it starts awake or asleep is read
  // when CreateBody runs.
  if (body_) body_->SetSleepingAllowed(mode != SleepMode::NeverSleep);
}

bool PhysicsBody::IsAwake() const {
  return body_ && body_->IsAwake();
}
void PhysicsBody::WakeUp() {
  if (body_) body_->SetAwake(true);
}
void PhysicsBody::Sleep() {
  // Box2D also clears velocity and gathered forces here, so waking the body later does not resume
  // its motion.
  if (body_) body_->SetAwake(false);
}

void PhysicsBody::SetCollisionDetection(CollisionDetection mode) {
  if (mode != CollisionDetection::Discrete && mode != CollisionDetection::Continuous) {
    LogWarning(TypeName() + ": collisionDetection must be 0 (discrete) or 1 (continuous)");
    return;
  }
  collisionDetection_ = mode;
  if (body_) body_->SetBullet(mode == CollisionDetection::Continuous);
}

void PhysicsBody::SetSharedMaterial(std::optional<PhysicsMaterial> material) {
  material_ = material;
  // Reaches only shapes that have fixtures on this body now; without a body the list is empty and
  // the material is just stored.
  for (Shape* s : attachedShapes()) s->ApplyMaterial();
}

std::vector<Shape*> PhysicsBody::attachedShapes() const {
  std::vector<Shape*> out;
  if (!body_) return out;
  for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
    Shape* s = reinterpret_cast<Shape*>(f->GetUserData().pointer);
    // One shape may own several fixtures, so it is listed once. The search is linear, which suits
    // the few shapes a body usually has.
    if (s && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
  return out;
}

}  // namespace engine
