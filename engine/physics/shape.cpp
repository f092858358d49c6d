/*
 * Keeps a component's Box2D fixtures in step with its settings, its placement and the body above
 * it. Rebuild drops the old fixtures, picks a host (the nearest PhysicsBody's Box2D body, or a
 * static body owned by the shape) and creates new ones from what BuildGeometry supplies; Detach
 * takes the shape out again. wanted_ decides between the two, so the enable and disable hooks set
 * it before calling either. Both refuse to run while the world is locked in a step.
 */
#include "engine/physics/shape.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/detail/box2d_bridge.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

namespace {
uint32_t g_nextSerial = 1;
const Shape* ShapeOfFixture(b2Fixture* f) {
  return reinterpret_cast<const Shape*>(f->GetUserData().pointer);
}
}  // namespace

Shape::Shape() : serial_(g_nextSerial++) {}

Shape::~Shape() {
  if ((host_ || ownStatic_) && Runtime::HasCurrent() &&
      Runtime::Current().FindSystem<PhysicsWorld>())
    Detach();
}

void Shape::Describe(TypeBuilder<Shape>& t) {
  t.Property("isTrigger", &Shape::isTrigger, &Shape::SetTrigger)
      .Property("offset", &Shape::offset, &Shape::SetOffset)
      .Property("density", &Shape::density, &Shape::SetDensity)
      .Property("material", &Shape::materialCopy, &Shape::SetMaterial);
}

PhysicsWorld& Shape::world() const {
  return Runtime::Current().GetSystem<PhysicsWorld>();
}

void Shape::SetTrigger(bool trigger) {
  // Setting the same value again must not rebuild, as that would end contacts that are still
  // touching.
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  // Rebuilt rather than flipped in place: the old contacts end and the pair starts over
  // as the right kind of event.
  if (wanted_) Rebuild();
}

void Shape::SetOffset(Vec2 offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
    LogWarning(gameObject().Path() + ": " + TypeName() +
               " offset must be finite; kept the old one");
    return;
  }
  offset_ = offset;
  warnedGeometry_ = false;
  if (wanted_) Rebuild();
}

void Shape::SetDensity(float density) {
  if (!std::isfinite(density) || density < 0) {
    LogWarning(TypeName() + " density must be 0 or more; kept " + std::to_string(density_));
    return;
  }
  density_ = density;
  for (b2Fixture* f : fixtures_) f->SetDensity(density);
  // Box2D leaves a body's mass alone when a fixture's density changes, so the body has to be told
  // to recompute it.
  if (body_) body_->RefreshMass();
}

void Shape::SetMaterial(std::optional<PhysicsMaterial> material) {
  material_ = material;
  ApplyMaterial();
}

PhysicsMaterial Shape::effectiveMaterial() const {
  if (material_) return *material_;
  const PhysicsBody* b = body_ ? body_ : gameObject().GetComponentInParent<PhysicsBody>();
  if (b && b->sharedMaterial()) return *b->sharedMaterial();
  if (!Runtime::HasCurrent()) return PhysicsMaterial{};
  return world().defaultMaterial();
}

void Shape::ApplyMaterial() {
  if (fixtures_.empty() || !host_) return;
  PhysicsMaterial m = effectiveMaterial();
  for (b2Fixture* f : fixtures_) {
    f->SetFriction(m.friction);
    f->SetRestitution(m.bounciness);
  }
  // Touching pairs keep the mix made when they met unless told.
  for (b2ContactEdge* ce = host_->GetContactList(); ce; ce = ce->next) {
    b2Contact* c = ce->contact;
    // The list holds the contacts of every fixture on the host, including those of other shapes
    // sharing the body, so each one is matched against this shape.
    if (ShapeOfFixture(c->GetFixtureA()) == this || ShapeOfFixture(c->GetFixtureB()) == this) {
      c->ResetFriction();
      c->ResetRestitution();
    }
  }
}

PhysicsBody* Shape::attachedBody() const {
  return body_;
}

Bounds Shape::bounds() const {
  Bounds out;
  Vec3 pos = const_cast<Shape*>(this)->transform().position();
  out.center = pos;
  if (fixtures_.empty() || !host_) return out;
  b2AABB box;
  box.lowerBound.SetZero();
  box.upperBound.SetZero();
  bool first = true;
  for (b2Fixture* f : fixtures_) {
    const b2Shape* s = f->GetShape();
    for (int32 i = 0; i < s->GetChildCount(); ++i) {
      b2AABB a;
      a.lowerBound.SetZero();
      a.upperBound.SetZero();
      s->ComputeAABB(&a, host_->GetTransform(), i);
      // The first box replaces the zero one instead of being combined with it. A shape spanning x
      // 10 to 11 would otherwise report 0 to 11, with its centre at 5.5.
      if (first) {
        box = a;
        first = false;
      } else {
        box.Combine(a);
      }
    }
  }
  b2Vec2 c = box.GetCenter(), e = box.GetExtents();
  out.center = {c.x, c.y, pos.z};
  out.extents = {e.x, e.y, 0};
  return out;
}

bool Shape::OverlapPoint(Vec2 p) const {
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint(ToB2(p))) return true;
  return false;
}

void Shape::OnEnable() {
  wanted_ = true;
  Rebuild();
}

void Shape::OnDisable() {
  wanted_ = false;
  Detach();
}

void Shape::OnDestroy() {
  wanted_ = false;
  Detach();
  // Ignored pairs are kept under the serial and have to outlast a mere disable, so they are
  // dropped here and not in OnDisable.
  if (Runtime::HasCurrent()) world().ForgetShape(serial_);
}

void Shape::Detach() {
  if (!Runtime::HasCurrent()) return;
  PhysicsWorld* w = Runtime::Current().FindSystem<PhysicsWorld>();
  if (!w) return;
  if (w->locked()) {
    LogError(gameObject().Path() + ": a shape cannot leave the world during the physics step");
    return;
  }
  PhysicsBody* old = body_;
  // Fixtures are destroyed while their host still exists; destroying the static body first would
  // free them and leave these pointers dangling.
  if (host_)
    for (b2Fixture* f : fixtures_) host_->DestroyFixture(f);
  fixtures_.clear();
  host_ = nullptr;
  body_ = nullptr;
  if (ownStatic_) {
    w->b2world().DestroyBody(ownStatic_);
    ownStatic_ = nullptr;
  }
  w->RemoveShape(*this);
  // Comes last so that the mass is computed without the fixtures just removed.
  if (old && old->inWorld()) old->RefreshMass();
}

void Shape::FixtureGone(b2Fixture* f) {
  // Called per fixture, so the shape lets go of its host only with the last one. wanted_ is left
  // alone, which lets a later Rebuild bring the shape back.
  std::erase(fixtures_, f);
  if (!fixtures_.empty()) return;
  // The host body went away (with its fixtures); this shape waits to be rebuilt.
  if (host_ == ownStatic_) ownStatic_ = nullptr;
  host_ = nullptr;
  body_ = nullptr;
  if (Runtime::HasCurrent())
    if (PhysicsWorld* w = Runtime::Current().FindSystem<PhysicsWorld>()) w->RemoveShape(*this);
}

// Makes no Box2D calls, because the world takes its bodies and fixtures with it. With host_ and
// ownStatic_ null, the destructor skips Detach as well.
void Shape::BodyGone() {
  fixtures_.clear();
  host_ = nullptr;
  body_ = nullptr;
  ownStatic_ = nullptr;
  listed_ = false;
  watched_ = false;
}

void Shape::RefitIfMoved() {
  if (!host_ || transform().changeCount() == syncedCount_) return;
  const b2Transform& xf = host_->GetTransform();
  // A changed count may only mean that object and body moved together. With an unrotated body at x
  // 3 and the object at x 4, moving both by 5 leaves the relative placement at 1, so just the
  // count is noted. Scenery moved by code no longer matches its static body and is rebuilt.
  if (RelativeTo(PlanarOf(transform().LocalToWorld()), xf.p, xf.q.GetAngle()).Near(toBody_)) {
    syncedCount_ = transform().changeCount();
  } else {
    Rebuild();
  }
}

void Shape::Rebuild() {
  if (!Runtime::HasCurrent()) return;
  if (!wanted_) {
    Detach();
    return;
  }
  PhysicsWorld& w = world();
  if (w.locked()) {
    LogError(gameObject().Path() + ": a shape cannot change during the physics step");
    return;
  }
  PhysicsBody* old = body_;
  if (host_)
    for (b2Fixture* f : fixtures_) host_->DestroyFixture(f);
  fixtures_.clear();
  layer_ = gameObject().layer();

  PhysicsBody* pb = gameObject().GetComponentInParent<PhysicsBody>();
  if (pb && !pb->inWorld()) {
    // Its body is switched off: so is the shape, until the body comes back.
    Detach();
    if (old && old != pb && old->inWorld()) old->RefreshMass();
    return;
  }
  const Affine2 wm = PlanarOf(transform().LocalToWorld());
  b2Body* host = nullptr;
  if (pb) {
    if (ownStatic_) {
      w.b2world().DestroyBody(ownStatic_);
      ownStatic_ = nullptr;
    }
    host = pb->b2body();
  } else {
    // Scenery without a body: a static body of its own, placed where the object is.
    b2Vec2 p(wm.tx, wm.ty);
    float th = PlanarAngle(wm);
    if (!ownStatic_) {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = p;
      def.angle = th;
      ownStatic_ = w.b2world().CreateBody(&def);
    } else {
      ownStatic_->SetTransform(p, th);
    }
    host = ownStatic_;
  }
  // Set before effectiveMaterial runs below, since that looks at body_ before it searches the
  // parents.
  body_ = pb;
  host_ = host;

  const b2Transform& xf = host->GetTransform();
  Affine2 toBody = RelativeTo(wm, xf.p, xf.q.GetAngle());
  toBody.Store(toBody_);
  ShapeGeometry g;
  BuildGeometry(toBody, g);

  PhysicsMaterial m = effectiveMaterial();
  b2FixtureDef def;
  def.density = density_;
  def.friction = m.friction;
  def.restitution = m.bounciness;
  def.isSensor = isTrigger_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  for (const auto& s : g.polygons) {
    // CreateFixture copies the shape, so g may go out of scope when this method returns.
    def.shape = &s;
    fixtures_.push_back(host->CreateFixture(&def));
  }
  for (const auto& s : g.circles) {
    def.shape = &s;
    fixtures_.push_back(host->CreateFixture(&def));
  }
  for (const auto& s : g.edges) {
    def.shape = &s;
    fixtures_.push_back(host->CreateFixture(&def));
  }
  // Marks this placement as built, so RefitIfMoved does nothing until the transform changes again.
  syncedCount_ = transform().changeCount();
  w.AddShape(*this);
  if (old && old != pb && old->inWorld()) old->RefreshMass();
  if (pb) {
    pb->RefreshMass();
    // A sleeping body is not simulated and would not respond to its new geometry.
    if (pb->bodyType() != BodyType::Static) host->SetAwake(true);
  }
}

}  // namespace engine
