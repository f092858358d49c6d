/*
 * Wraps a Box2D world and keeps engine objects and Box2D bodies in step with each other. A step
 * first copies moved transforms into Box2D, applies queued moves, runs the solver, writes the
 * results back to the transforms, and delivers contact and trigger events last. Box2D callbacks
 * only queue those events, because bodies and fixtures cannot be created or destroyed while the
 * world is locked. Registries of bodies, shapes and joints feed these passes, and layer masks plus
 * ignored pairs decide what may touch. Raycasts and point queries sync transforms first, so they
 * see moves made since the last step.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/log.hpp"
#include "engine/core/numeric.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/physics/detail/box2d_bridge.hpp"
#include "engine/physics/joint.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/shape.hpp"

namespace engine {

RICO_SERVICE(PhysicsWorld)

namespace {

// Gives one key for a pair whichever way round it is named, by putting the smaller serial in the
// high half. Serials 7 and 3, like 3 and 7, give (3 << 32) | 7. The cast has to come before the
// shift, since shifting a 32-bit value by 32 is undefined.
uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

// Reads the owning shape back from the fixture's user data. The cast is needed because GetUserData
// is not const in Box2D; nothing is modified through it.
Shape* ShapeOf(const b2Fixture* f) {
  return reinterpret_cast<Shape*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

enum class EventKind { ContactBegin, ContactEnd, TriggerBegin, TriggerEnd };

// One report from Box2D, kept until delivery. Side a is fixture A of the Box2D contact.
struct Event {
  EventKind kind = EventKind::ContactBegin;
  // References rather than raw pointers, because handlers of earlier events can destroy a shape or
  // body before this event's turn comes. Delivery tests them again each time.
  Ref<Shape> a, b;
  Ref<PhysicsBody> bodyA, bodyB;
  int pointCount = 0;
  std::array<Vec2, 2> points{};
  Vec2 normal;    // from a towards b
  Vec2 relative;  // velocity of b minus a
};

// Takes the bodies at queue time, so an end event still names the body a shape was on when the
// contact broke, even if the shape has moved to another body by delivery.
Event MakeEvent(EventKind kind, Shape* a, Shape* b) {
  Event e;
  e.kind = kind;
  e.a = a;
  e.b = b;
  e.bodyA = a->attachedBody();
  e.bodyB = b->attachedBody();
  return e;
}

// State of two shapes in touch, kept from the first touching fixture pair to the last. A shape can
// own several fixtures, so Box2D may report several contacts for what behaviours should see as
// one.
struct Pair {
  int count = 0;  // touching fixture pairs of the two shapes
  bool trigger = false;
  long long began = 0;  // step at which the pair began
  Ref<Shape> a, b;
};

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter, b2DestructionListener {
  PhysicsWorld* owner = nullptr;
  b2World world{b2Vec2(0, -9.81f)};
  b2Body* ground = nullptr;
  b2Vec2 configuredGravity{0, -9.81f};  // from the project settings
  PhysicsMaterial defaultMaterial;
  int velocityIterations = 8;
  int positionIterations = 3;

  std::vector<PhysicsBody*> bodies;    // parents before children once sorted
  // Separate from bodies because that list gets reordered by depth; AllBodies needs the order of
  // entry to survive the sort.
  std::vector<PhysicsBody*> entered;   // the same, in the order they were listed
  std::vector<PhysicsBody*> moving;    // with a MovePosition / MoveRotation pending
  std::vector<PhysicsBody*> sweeping;  // kinematic bodies lent a velocity for one step
  bool bodiesDirty = false;
  std::vector<Shape*> shapes;
  // Shapes whose placement on their host can change without their body's object moving:
  // shapes on child objects, and scenery. Shapes on a body's own object move with it.
  std::vector<Shape*> watched;
  std::vector<Joint*> joints;

  // The table must stay symmetric: ShouldCollide reads only the row of its first shape, so code
  // that changes bit b of row a also changes bit a of row b.
  std::array<uint32_t, 32> collide{};  // per layer: layers it collides with
  std::unordered_set<uint64_t> ignored;
  // Reverse index of the ignored set. It lets ForgetShape find a shape's pairs directly instead of
  // scanning every ignored key.
  std::unordered_map<uint32_t, std::vector<uint32_t>> ignoredBy;  // serial -> partners

  std::unordered_map<uint64_t, Pair> pairs;
  std::vector<uint64_t> triggerKeys;
  std::vector<Event> events;
  long long steps = 0;
  bool delivering = false;

  // ---- Box2D callbacks: queue only; the world is locked during Step ----
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    return owner->ShouldCollide(*ShapeOf(fa), *ShapeOf(fb));
  }

  void BeginContact(b2Contact* c) override {
    Shape* sa = ShapeOf(c->GetFixtureA());
    Shape* sb = ShapeOf(c->GetFixtureB());
    uint64_t key = PairKey(sa->serial(), sb->serial());
    Pair& p = pairs[key];
    // Only the first touching fixture pair raises an event. If a box lands on a shape made of two
    // pieces, count goes 0 to 1 with an event, then 1 to 2 silently.
    if (p.count++ > 0) return;
    bool trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    p.trigger = trigger;
    // The step counter is raised before the solver runs, so this is the number of the step now in
    // progress. DeliverEvents compares it to hold back the stay call in the step where the trigger
    // began.
    p.began = steps;
    p.a = sa;
    p.b = sb;
    if (trigger) triggerKeys.push_back(key);
    Event e = MakeEvent(trigger ? EventKind::TriggerBegin : EventKind::ContactBegin, sa, sb);
    b2Body* ba = c->GetFixtureA()->GetBody();
    b2Body* bb = c->GetFixtureB()->GetBody();
    if (!trigger) {
      b2WorldManifold wm;
      // The world manifold gives points in world space and a normal from fixture A to fixture B,
      // the direction Event::normal promises. Sensors produce no manifold, so trigger events keep
      // zero points and a zero normal.
      c->GetWorldManifold(&wm);
      e.pointCount = c->GetManifold()->pointCount;
      for (int i = 0; i < e.pointCount; ++i) e.points[i] = FromB2(wm.points[i]);
      e.normal = FromB2(wm.normal);
    }
    // Called before the solver touched this step's velocities: the approach speed.
    if (e.pointCount > 0) {
      b2Vec2 p0 = ToB2(e.points[0]);
      // Velocity is taken at the contact point rather than the centre, so spin counts: a wheel
      // turning on the spot still has a relative velocity where it touches the ground.
      e.relative =
          FromB2(bb->GetLinearVelocityFromWorldPoint(p0) - ba->GetLinearVelocityFromWorldPoint(p0));
    } else {
      e.relative = FromB2(bb->GetLinearVelocity() - ba->GetLinearVelocity());
    }
    events.push_back(std::move(e));
  }

  void EndContact(b2Contact* c) override {
    Shape* sa = ShapeOf(c->GetFixtureA());
    Shape* sb = ShapeOf(c->GetFixtureB());
    uint64_t key = PairKey(sa->serial(), sb->serial());
    auto it = pairs.find(key);
    if (it == pairs.end()) return;  // began before the pair table was cleared
    // Counterpart of the count in BeginContact. With two touching pieces, the first to part takes
    // count from 2 to 1 and stays silent; the second takes it to 0 and queues the end event.
    if (--it->second.count > 0) return;
    // Read before the erase, which invalidates the iterator. The stored flag is used rather than
    // the fixtures' present sensor state, so an end has the same kind as its begin.
    bool trigger = it->second.trigger;
    pairs.erase(it);
    if (trigger) std::erase(triggerKeys, key);
    Event e = MakeEvent(trigger ? EventKind::TriggerEnd : EventKind::ContactEnd, sa, sb);
    b2Body* ba = c->GetFixtureA()->GetBody();
    b2Body* bb = c->GetFixtureB()->GetBody();
    e.relative = FromB2(bb->GetLinearVelocity() - ba->GetLinearVelocity());
    events.push_back(std::move(e));
  }

  // Box2D calls this when a joint dies along with one of its bodies, not when DestroyJoint is
  // called directly. The lowest bit of the user data tells the owners apart: set for a body's own
  // constraint joint, clear for a Joint component. Object alignment leaves that bit free, and it
  // must be masked off before the pointer is used.
  void SayGoodbye(b2Joint* j) override {
    uintptr_t u = j->GetUserData().pointer;
    if (u & 1u) {
      reinterpret_cast<PhysicsBody*>(u & ~uintptr_t{1})->ConstraintJointGone();
    } else if (u) {
      reinterpret_cast<Joint*>(u)->JointGone();
    }
  }
  // Called when destroying a body takes its fixtures along, so the shape can drop its pointer to a
  // fixture that is about to be freed.
  void SayGoodbye(b2Fixture* f) override {
    if (Shape* s = ShapeOf(f)) s->FixtureGone(f);
  }

  void LoadSettings(const nlohmann::json& all, ProjectSettings& project) {
    // From the defaults each time: a new project file replaces the old one whole.
    collide.fill(0xFFFFFFFFu);
    world.SetGravity(b2Vec2(0, -9.81f));
    configuredGravity = world.GetGravity();
    defaultMaterial = PhysicsMaterial{};
    velocityIterations = 8;
    positionIterations = 3;
    if (!all.contains("physics")) return;
    const auto& j = all["physics"];
    const std::string where = "project settings: /physics";
    if (!j.is_object()) {
      LogError(where + ": expected an object; using the default physics settings");
      return;
    }
    if (j.contains("gravity")) {
      const auto& g = j["gravity"];
      std::optional<float> gx, gy;
      if (g.is_array() && g.size() == 2) {
        gx = NumberTo<float>(g[0], nullptr);
        gy = NumberTo<float>(g[1], nullptr);
      }
      // The two components are accepted together or not at all, so a bad y does not leave a new x
      // combined with the default y.
      if (gx && gy && std::isfinite(*gx) && std::isfinite(*gy)) {
        world.SetGravity(b2Vec2(*gx, *gy));
        configuredGravity = world.GetGravity();
      } else {
        LogError(where + "/gravity: expected [x, y]; keeping (0, -9.81)");
      }
    }
    if (j.contains("defaultMaterial")) {
      const auto& m = j["defaultMaterial"];
      auto number = [&](const char* key, float def) -> std::optional<float> {
        // A key that is left out takes the default, while a key that is present but not a number
        // gives an empty result. So {"friction": 0.8} is accepted with bounciness 0, but one bad
        // value rejects the whole material.
        return m.contains(key) ? NumberTo<float>(m[key], nullptr) : std::optional<float>(def);
      };
      std::optional<float> friction, bounciness;
      if (m.is_object()) {
        friction = number("friction", defaultMaterial.friction);
        bounciness = number("bounciness", defaultMaterial.bounciness);
      }
      if (friction && bounciness) {
        defaultMaterial.friction = *friction;
        defaultMaterial.bounciness = *bounciness;
      } else {
        LogError(where +
                 "/defaultMaterial: expected {\"friction\": number, \"bounciness\": number}");
      }
    }
    auto readInt = [&](const char* name, int& out) {
      if (!j.contains(name)) return;
      std::optional<int> v = j[name].is_number_integer() ? NumberTo<int>(j[name], nullptr) : std::nullopt;
      // Zero is refused as well as negatives, since the solver would then run no iterations of
      // that kind.
      if (v && *v > 0) {
        out = *v;
      } else {
        LogError(where + "/" + name + ": expected a positive integer; keeping " +
                 std::to_string(out));
      }
    };
    readInt("velocityIterations", velocityIterations);
    readInt("positionIterations", positionIterations);
    if (j.contains("ignoreLayerCollisions")) {
      const auto& list = j["ignoreLayerCollisions"];
      if (!list.is_array()) {
        LogError(where + "/ignoreLayerCollisions: expected an array of [layer, layer] name pairs");
        return;
      }
      for (size_t i = 0; i < list.size(); ++i) {
        const auto& e = list[i];
        std::string at = where + "/ignoreLayerCollisions/" + std::to_string(i);
        if (!e.is_array() || e.size() != 2 || !e[0].is_string() || !e[1].is_string()) {
          LogError(at + ": expected [\"LayerA\", \"LayerB\"]");
          continue;
        }
        int la = project.NameToLayer(e[0].get<std::string>());
        int lb = project.NameToLayer(e[1].get<std::string>());
        if (la < 0 || lb < 0) {
          LogError(at + ": unknown layer " + (la < 0 ? e[0] : e[1]).dump());
          continue;
        }
        // Clears both directions to keep the table symmetric. For layers 3 and 5 this clears bit 5
        // in row 3 and bit 3 in row 5.
        collide[la] &= ~(1u << lb);
        collide[lb] &= ~(1u << la);
      }
    }
  }
};

// ---------------------------------------------------------------- construction

PhysicsWorld::PhysicsWorld(Runtime& rt) : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  impl_->world.SetContactListener(impl_.get());
  impl_->world.SetContactFilter(impl_.get());
  impl_->world.SetDestructionListener(impl_.get());
  // A static body with no shapes and no user data. It is the fixed end for joints that hold
  // something to the world, and JointedBodies recognises it by its pointer.
  b2BodyDef def;
  def.type = b2_staticBody;
  impl_->ground = impl_->world.CreateBody(&def);
  impl_->LoadSettings(rt.project().raw(), rt.project());
}

void PhysicsWorld::ProjectChanged() { impl_->LoadSettings(runtime().project().raw(), runtime().project()); }

PhysicsWorld::~PhysicsWorld() {
  // Components normally leave first; any left must not reach into a dead world.
  impl_->world.SetContactListener(nullptr);
  impl_->world.SetDestructionListener(nullptr);
  // The loops here walk copies, so an entry that takes itself off its registry while being told
  // does not disturb the iteration. Bodies only have their pointers cleared; the b2World
  // destructor frees the Box2D objects afterwards.
  for (Shape* s : std::vector<Shape*>(impl_->shapes)) s->BodyGone();
  for (PhysicsBody* b : std::vector<PhysicsBody*>(impl_->bodies)) {
    b->body_ = nullptr;
    b->constraintJoint_ = nullptr;
    b->listed_ = false;
  }
  for (Joint* j : std::vector<Joint*>(impl_->joints)) j->JointGone();
}

b2World& PhysicsWorld::b2world() {
  return impl_->world;
}
b2Body* PhysicsWorld::groundBody() {
  return impl_->ground;
}
bool PhysicsWorld::locked() const {
  return impl_->world.IsLocked();
}
long long PhysicsWorld::stepCount() const {
  return impl_->steps;
}

Vec2 PhysicsWorld::gravity() const {
  return FromB2(impl_->world.GetGravity());
}
// Changes the running world only. configuredGravity keeps the value from the project settings, so
// a caller can still read it and go back to it.
void PhysicsWorld::SetGravity(Vec2 g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y)) {
    LogError("physics: gravity must be finite; kept the current one");
    return;
  }
  impl_->world.SetGravity(ToB2(g));
  // Sleeping bodies would otherwise hang in the air until something touches them.
  for (b2Body* b = impl_->world.GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

Vec2 PhysicsWorld::configuredGravity() const {
  return FromB2(impl_->configuredGravity);
}

// Flood fill over joints from start, returning each engine body reached, start included. Static
// bodies and the ground count as anchors and are not crossed: with A-B-ground-C, starting at A
// gives A and B with anchored true, and C is left out. If start is not in the world the list is
// empty and anchored is false.
std::vector<PhysicsBody*> PhysicsWorld::JointedBodies(PhysicsBody& start, bool* anchored) const {
  bool held = false;
  std::vector<PhysicsBody*> out;
  b2Body* first = start.b2body();
  if (!first) {
    if (anchored) *anchored = false;
    return out;
  }
  held = first->GetType() == b2_staticBody;
  std::unordered_set<b2Body*> seen{first};
  std::vector<b2Body*> todo{first};
  while (!todo.empty()) {
    b2Body* b = todo.back();
    todo.pop_back();
    if (auto* pb = reinterpret_cast<PhysicsBody*>(b->GetUserData().pointer)) out.push_back(pb);
    for (b2JointEdge* e = b->GetJointList(); e; e = e->next) {
      b2Body* other = e->other;
      // The ground body stands for the world: a hinge to a fixed point, a frozen axis.
      if (other == impl_->ground || other->GetType() == b2_staticBody) {
        held = true;
        continue;
      }
      // Marking bodies when they are queued, not when they are visited, stops loops of joints from
      // running forever and keeps each body in the result once.
      if (seen.insert(other).second) todo.push_back(other);
    }
  }
  if (anchored) *anchored = held;
  return out;
}

PhysicsMaterial PhysicsWorld::defaultMaterial() const {
  return impl_->defaultMaterial;
}
void PhysicsWorld::SetDefaultMaterial(PhysicsMaterial m) {
  impl_->defaultMaterial = m;
  // The default is not looked up during contacts here; shapes are rebuilt so that they can take up
  // the new values.
  for (Shape* s : impl_->shapes) s->Rebuild();
}

// ---------------------------------------------------------------- registries

void PhysicsWorld::AddBody(PhysicsBody& b) {
  if (b.listed_) return;
  b.listed_ = true;
  impl_->bodies.push_back(&b);
  impl_->entered.push_back(&b);
  impl_->bodiesDirty = true;
}
void PhysicsWorld::RemoveBody(PhysicsBody& b) {
  // A body that leaves must also go from the pending lists. PhysicsStep uses body_ from those
  // lists without a null check, so a leftover entry would be a crash.
  if (b.movePending_) {
    b.movePending_ = false;
    std::erase(impl_->moving, &b);
  }
  if (b.restoreVelocity_) std::erase(impl_->sweeping, &b);
  if (!b.listed_) return;
  b.listed_ = false;
  std::erase(impl_->bodies, &b);
  std::erase(impl_->entered, &b);
}
void PhysicsWorld::QueueMove(PhysicsBody& b) {
  if (b.movePending_) return;
  b.movePending_ = true;
  impl_->moving.push_back(&b);
}
void PhysicsWorld::AddShape(Shape& s) {
  if (!s.listed_) {
    s.listed_ = true;
    impl_->shapes.push_back(&s);
  }
  // Worked out on every call, also for a shape already listed, because a rebuild may have put it
  // on another body. It is watched when it has no body or when it sits on a different object from
  // its body.
  bool watch = !s.body_ || &s.body_->gameObject() != &s.gameObject();
  if (watch != s.watched_) {
    s.watched_ = watch;
    if (watch) {
      impl_->watched.push_back(&s);
    } else {
      std::erase(impl_->watched, &s);
    }
  }
}
void PhysicsWorld::RemoveShape(Shape& s) {
  if (s.watched_) {
    s.watched_ = false;
    std::erase(impl_->watched, &s);
  }
  if (!s.listed_) return;
  s.listed_ = false;
  std::erase(impl_->shapes, &s);
}
void PhysicsWorld::AddJoint(Joint& j) {
  if (j.listed_) return;
  j.listed_ = true;
  impl_->joints.push_back(&j);
}
void PhysicsWorld::RemoveJoint(Joint& j) {
  if (!j.listed_) return;
  j.listed_ = false;
  std::erase(impl_->joints, &j);
}

// Takes over the shapes that belong to a body that has just joined the world. The nearest body up
// the hierarchy owns a shape, so shapes below a nested body are left to that one.
void PhysicsWorld::BodyEntered(PhysicsBody& b) {
  for (Shape* s : b.gameObject().GetComponentsInChildren<Shape>())
    if (s->WantsWorld() && s->gameObject().GetComponentInParent<PhysicsBody>() == &b) s->Rebuild();
  // Comes after the shapes are rebuilt, so the mass can take their fixtures into account. Joints
  // follow once the body is complete; those that were inactive for want of this body get another
  // try.
  b.RefreshMass();
  for (Joint* j : std::vector<Joint*>(impl_->joints))
    if (!j->isActive() && j->Involves(&b)) j->Rebuild();
}

// Rebuilds only the shapes under root whose host no longer fits the hierarchy. A shape fits if it
// is on the Box2D body of its nearest PhysicsBody, or on its own static body when there is none.
// It also fits with no fixtures and no host while its PhysicsBody is out of the world.
void PhysicsWorld::RehomeShapes(Object& root) {
  for (Shape* s : root.GetComponentsInChildren<Shape>()) {
    if (!s->WantsWorld()) continue;
    PhysicsBody* target = s->gameObject().GetComponentInParent<PhysicsBody>();
    bool hostOk = target
                      ? (target->inWorld() && s->body_ == target && s->host_ == target->b2body())
                      : (s->body_ == nullptr && s->host_ != nullptr && s->host_ == s->ownStatic_);
    bool dormantOk = target && !target->inWorld() && s->fixtures_.empty() && s->host_ == nullptr;
    if (!hostOk && !dormantOk) s->Rebuild();
  }
}

void PhysicsWorld::ObjectActivationChanged(Object& o) {
  // Also called when an object changes parent: its shapes may belong to another body.
  impl_->bodiesDirty = true;
  // Shortcut for bare leaf objects, which have no shapes to rehome. The dirty flag is set before
  // it because parenting changes depth, and the body order depends on that.
  if (o.transform().childCount() == 0 && o.components().empty()) return;
  if (!o.activeInHierarchy()) return;
  RehomeShapes(o);
}

void PhysicsWorld::ObjectDestroyed(Object& o) {
  // Components leave through OnDisable/OnDestroy; this only makes sure nothing stays.
  for (const auto& c : o.components()) {
    if (auto* s = dynamic_cast<Shape*>(c.get())) {
      s->Detach();
      // Drops the shape's ignored pairs, which are keyed by serial and would otherwise stay in the
      // tables after the shape is gone.
      ForgetShape(s->serial());
    } else if (auto* b = dynamic_cast<PhysicsBody*>(c.get())) {
      if (b->inWorld()) b->DestroyBody(false);
    }
  }
}

void PhysicsWorld::LayerChanged(Object& o) {
  for (Shape* s : o.GetComponents<Shape>()) {
    // Filtering and queries read this cached layer instead of asking the object, so it has to be
    // updated before the refilter below has the pairs judged again.
    s->layer_ = o.layer();
    RefilterShape(*s);
  }
}

void PhysicsWorld::SceneUnloading() {}

void PhysicsWorld::RefilterShape(Shape& s) {
  // Makes Box2D ask ShouldCollide again for existing contacts and look for new pairs. The effect
  // comes with the next step, not at once.
  for (b2Fixture* f : s.fixtures_) f->Refilter();
}

// ---------------------------------------------------------------- filtering

bool PhysicsWorld::ShouldCollide(const Shape& a, const Shape& b) const {
  // Masking with 31 keeps the row index and the shift in range whatever layer number is stored.
  if (((impl_->collide[a.layer_ & 31] >> (b.layer_ & 31)) & 1u) == 0) return false;
  if (!impl_->ignored.empty() && impl_->ignored.count(PairKey(a.serial(), b.serial())))
    return false;
  return true;
}

// Adds or removes one pair in the set and in both partner lists, which must always agree. Asking
// for the state a pair already has returns early, so partners are not listed twice and nothing is
// refiltered needlessly.
void PhysicsWorld::IgnoreCollision(Shape& a, Shape& b, bool ignore) {
  if (&a == &b) return;
  uint64_t key = PairKey(a.serial(), b.serial());
  if (ignore) {
    if (!impl_->ignored.insert(key).second) return;
    impl_->ignoredBy[a.serial()].push_back(b.serial());
    impl_->ignoredBy[b.serial()].push_back(a.serial());
  } else {
    if (!impl_->ignored.erase(key)) return;
    std::erase(impl_->ignoredBy[a.serial()], b.serial());
    std::erase(impl_->ignoredBy[b.serial()], a.serial());
  }
  RefilterShape(a);
  RefilterShape(b);
}

bool PhysicsWorld::GetIgnoreCollision(const Shape& a, const Shape& b) const {
  return impl_->ignored.count(PairKey(a.serial(), b.serial())) > 0;
}

// Removes every ignored pair of one shape, from the set and from each partner's list. The loop
// stays valid because it only finds and never inserts, and a shape is never its own partner, so
// the list being walked is not the one being edited.
void PhysicsWorld::ForgetShape(uint32_t serial) {
  auto it = impl_->ignoredBy.find(serial);
  if (it == impl_->ignoredBy.end()) return;
  for (uint32_t other : it->second) {
    impl_->ignored.erase(PairKey(serial, other));
    auto ot = impl_->ignoredBy.find(other);
    if (ot != impl_->ignoredBy.end()) std::erase(ot->second, serial);
  }
  impl_->ignoredBy.erase(it);
}

void PhysicsWorld::IgnoreLayerCollision(int la, int lb, bool ignore) {
  if (la < 0 || la > 31 || lb < 0 || lb > 31) {
    LogError("physics: IgnoreLayerCollision needs layers 0-31, got " + std::to_string(la) +
             " and " + std::to_string(lb));
    return;
  }
  if (ignore) {
    impl_->collide[la] &= ~(1u << lb);
    impl_->collide[lb] &= ~(1u << la);
  } else {
    impl_->collide[la] |= 1u << lb;
    impl_->collide[lb] |= 1u << la;
  }
  // Contacts that already exist were filtered under the old masks, so shapes on either layer have
  // to be refiltered for the change to reach them.
  for (Shape* s : impl_->shapes)
    if (s->layer_ == la || s->layer_ == lb) RefilterShape(*s);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int la, int lb) const {
  if (la < 0 || la > 31 || lb < 0 || lb > 31) return false;
  return ((impl_->collide[la] >> lb) & 1u) == 0;
}

uint32_t PhysicsWorld::GetLayerCollisionMask(int layer) const {
  return layer >= 0 && layer < 32 ? impl_->collide[layer] : 0;
}

// ---------------------------------------------------------------- stepping

std::vector<PhysicsBody*> PhysicsWorld::AllBodies() const {
  // In the order they entered the world. Blasts ask for this with every body of a
  // level listed, so it reads the world's own list instead of searching the scene.
  std::vector<PhysicsBody*> out;
  out.reserve(impl_->entered.size());
  // Bodies can be listed while switched off or about to be destroyed, so each is checked before it
  // is handed out.
  for (PhysicsBody* b : impl_->entered)
    if (b->inWorld() && !b->IsDestroyed() && b->gameObject().activeInHierarchy())
      out.push_back(b);
  return out;
}

// Brings Box2D up to date with transforms changed by code. Change counters make this cheap when
// nothing moved: each body or watched shape is compared with the count it last synced at.
void PhysicsWorld::SyncTransforms() {
  Impl& m = *impl_;
  if (m.bodiesDirty) {
    for (PhysicsBody* b : m.bodies) {
      int d = 0;
      for (const Transform* t = b->transform().parent(); t; t = t->parent()) ++d;
      b->depth_ = d;
    }
    // Depth is the number of ancestors, so parents sort before children and are handled first both
    // here and when results are written back. A stable sort keeps the previous order among bodies
    // of equal depth.
    std::stable_sort(
        m.bodies.begin(), m.bodies.end(),
        [](const PhysicsBody* x, const PhysicsBody* y) { return x->depth_ < y->depth_; });
    m.bodiesDirty = false;
  }
  for (PhysicsBody* b : m.bodies)
    if (b->tf_->changeCount() != b->syncedCount_) b->PlaceFromTransform();
  // Indexed, not iterator based, because Rebuild below can add or remove entries in this list
  // through the registry.
  for (size_t i = 0; i < m.watched.size(); ++i) {
    Shape* s = m.watched[i];
    if (s->transform().changeCount() == s->syncedCount_) continue;
    const Affine2 w = PlanarOf(s->transform().LocalToWorld());
    if (s->ownStatic_ && s->host_ == s->ownStatic_) {
      float th = PlanarAngle(w);
      b2Vec2 p(w.tx, w.ty);
      // Tests whether what remains after taking out position and angle still equals the stored
      // placement. Scenery moved from (0, 0) to (5, 0) passes, and its static body is simply
      // moved. Scaled to double size it fails, and its fixtures have to be rebuilt.
      if (RelativeTo(w, p, th).Near(s->toBody_)) {
        s->ownStatic_->SetTransform(p, th);
        s->syncedCount_ = s->transform().changeCount();
        continue;
      }
    } else if (s->host_) {
      const b2Transform& xf = s->host_->GetTransform();
      // A child shape carried along by its body keeps the same placement relative to it, so only
      // the counter needs updating. If it was shifted on the body, control falls through to the
      // rebuild.
      if (RelativeTo(w, xf.p, xf.q.GetAngle()).Near(s->toBody_)) {
        s->syncedCount_ = s->transform().changeCount();
        continue;
      }
    }
    s->Rebuild();  // its place on the body, its scale or its mirroring changed
  }
}

// Runs one step of dt seconds. The order matters: transforms go in before queued moves, so a move
// starts from the current place, and results are written back before events, so handlers see final
// positions.
void PhysicsWorld::PhysicsStep(float dt) {
  Impl& m = *impl_;
  SyncTransforms();
  for (PhysicsBody* b : m.moving) {
    b->movePending_ = false;
    b2Body* body = b->body_;
    // A pending move can set only position or only rotation; the part not requested keeps the
    // body's current value.
    b2Vec2 p = b->movePosition_ ? ToB2(*b->movePosition_) : body->GetPosition();
    float a = b->moveRotation_ ? *b->moveRotation_ : body->GetAngle();
    b->movePosition_.reset();
    b->moveRotation_.reset();
    if (body->GetType() == b2_kinematicBody && dt > 0) {
      // Swept there by velocity, so what is in the way gets pushed.
      b->restoreVelocity_ = true;
      b->savedVelocity_[0] = body->GetLinearVelocity().x;
      b->savedVelocity_[1] = body->GetLinearVelocity().y;
      b->savedVelocity_[2] = body->GetAngularVelocity();
      // The velocity that covers the whole distance in this one step. From x = 1.0 to x = 1.5 with
      // dt = 0.02 that is 25 units per second; the body's own velocity was saved above and returns
      // after the step.
      body->SetLinearVelocity((1.0f / dt) * (p - body->GetPosition()));
      body->SetAngularVelocity((a - body->GetAngle()) / dt);
      m.sweeping.push_back(b);
    } else {
      // Other bodies are placed at the target directly, as is a kinematic one when dt is 0, where
      // the division for a velocity would be impossible.
      body->SetTransform(p, a);
      b->ApplyConstraints();
    }
  }
  m.moving.clear();

  ++m.steps;
  m.world.Step(dt, m.velocityIterations, m.positionIterations);

  // Gives the kinematic bodies their own velocity back. Without this they would keep gliding at
  // the sweep speed in the steps that follow.
  for (PhysicsBody* b : m.sweeping) {
    b->restoreVelocity_ = false;
    b->body_->SetLinearVelocity(b2Vec2(b->savedVelocity_[0], b->savedVelocity_[1]));
    b->body_->SetAngularVelocity(b->savedVelocity_[2]);
  }
  m.sweeping.clear();
  for (PhysicsBody* b : m.bodies) b->WriteBackAfterStep();
  // Written back by the step, not moved by code.
  for (Shape* s : m.watched) s->syncedCount_ = s->transform().changeCount();

  DeliverEvents();
}

// ---------------------------------------------------------------- delivery

namespace {

bool Receives(const Object& o) {
  return o.IsAlive() && !o.IsDestroyed() && o.activeInHierarchy();
}

// Calls every live component on the shape's object, then on the body's object if that is a
// different one. When both are the same object it is visited once, so no handler hears an event
// twice.
template <class F>
void ForReceivers(Object* shapeObject, Object* bodyObject, F&& call) {
  Object* targets[2] = {shapeObject, bodyObject != shapeObject ? bodyObject : nullptr};
  for (Object* t : targets) {
    if (!t) continue;
    Ref<Object> keep(t);
    // The count is fixed before the calls, so components added by a handler do not receive this
    // event. The checks inside the loop cover the opposite case: a handler may destroy or
    // deactivate the object or shorten the list.
    size_t n = t->components().size();
    for (size_t i = 0; i < n; ++i) {
      if (!keep || !Receives(*t) || i >= t->components().size()) break;
      Component* c = t->components()[i].get();
      if (c->IsDestroyed()) continue;
      call(*c);
    }
  }
}

// Turns a stored event into the view of one side. Take a floor as a and a ball as b, with normal
// (0, 1) from a to b: the ball gets (0, 1), pointing from the floor to itself, and the floor gets
// (0, -1).
Contact SideOf(const Event& e, bool sideA) {
  Contact c;
  c.shape = sideA ? e.a : e.b;
  c.otherShape = sideA ? e.b : e.a;
  c.body = sideA ? e.bodyA : e.bodyB;
  c.otherBody = sideA ? e.bodyB : e.bodyA;
  if (c.otherBody) {
    c.otherObject = &c.otherBody->gameObject();
  } else if (c.otherShape) {
    c.otherObject = &c.otherShape->gameObject();
  }
  c.pointCount = e.pointCount;
  c.points = e.points;
  c.normal = sideA ? -e.normal : e.normal;
  // The event holds b minus a, which already is other minus own for side a; side b needs the sign
  // turned.
  c.relativeVelocity = sideA ? e.relative : -e.relative;
  return c;
}

Object* BodyObject(const Ref<PhysicsBody>& b) {
  return b ? &b->gameObject() : nullptr;
}

}  // namespace

void PhysicsWorld::DeliverQueued() {
  Impl& m = *impl_;
  // Index loop: a handler that switches a shape off queues its ends here, delivered in turn.
  for (size_t i = 0; i < m.events.size(); ++i) {
    // A copy, because handlers can queue more events and make the vector reallocate, which would
    // leave a reference dangling.
    Event e = m.events[i];
    for (int side = 0; side < 2; ++side) {
      bool sideA = side == 0;
      Shape* own = sideA ? e.a.get() : e.b.get();
      if (!own) continue;
      Object* shapeObj = &own->gameObject();
      Object* bodyObj = BodyObject(sideA ? e.bodyA : e.bodyB);
      switch (e.kind) {
        case EventKind::ContactBegin:
        case EventKind::ContactEnd: {
          Contact c = SideOf(e, sideA);
          bool begin = e.kind == EventKind::ContactBegin;
          ForReceivers(shapeObj, bodyObj, [&](Component& comp) {
            if (begin) {
              comp.OnContactBegin(c);
            } else {
              comp.OnContactEnd(c);
            }
          });
          break;
        }
        case EventKind::TriggerBegin:
        case EventKind::TriggerEnd: {
          bool begin = e.kind == EventKind::TriggerBegin;
          ForReceivers(shapeObj, bodyObj, [&](Component& comp) {
            // Looked up again for each component, since an earlier handler may have destroyed the
            // other shape. The remaining components then get no call instead of a dead reference.
            Shape* other = sideA ? e.b.get() : e.a.get();
            if (!other) return;
            if (begin) {
              comp.OnTriggerBegin(*other);
            } else {
              comp.OnTriggerEnd(*other);
            }
          });
          break;
        }
      }
    }
  }
  m.events.clear();
}

// Delivers queued begins and ends first, then one stay call per side for each trigger pair that
// began in an earlier step.
void PhysicsWorld::DeliverEvents() {
  Impl& m = *impl_;
  // A nested call from inside a handler returns at once; its events remain queued for the outer
  // call to deliver.
  if (m.delivering) return;
  m.delivering = true;
  DeliverQueued();
  // Stay handlers can end pairs, which removes keys from triggerKeys, so the loop walks a copy and
  // looks each key up again. A pair that has ended by then is not found and is skipped.
  std::vector<uint64_t> keys = m.triggerKeys;
  for (uint64_t key : keys) {
    auto it = m.pairs.find(key);
    // A pair begun in step 5 has began == 5 and is skipped after step 5, where it got its begin
    // call. Its first stay call follows step 6.
    if (it == m.pairs.end() || it->second.began >= m.steps) continue;
    Ref<Shape> a = it->second.a, b = it->second.b;
    for (int side = 0; side < 2; ++side) {
      Shape* own = side == 0 ? a.get() : b.get();
      Shape* other = side == 0 ? b.get() : a.get();
      if (!own || !other) continue;
      PhysicsBody* body = own->attachedBody();
      ForReceivers(&own->gameObject(), body ? &body->gameObject() : nullptr, [&](Component& comp) {
        if (Shape* o = side == 0 ? b.get() : a.get()) comp.OnTriggerStay(*o);
      });
    }
  }
  DeliverQueued();  // what the stay handlers caused
  m.delivering = false;
}

// ---------------------------------------------------------------- queries

namespace {

// Keeps the nearest accepted fixture. Box2D reports fixtures in no useful order; -1 means ignore
// this one and go on, while returning the fraction shortens the ray so that later reports can only
// be nearer.
struct RayCallback : b2RayCastCallback {
  PhysicsWorld* world;
  b2Vec2 origin;
  uint32_t mask;
  bool triggers;
  b2Fixture* best = nullptr;
  b2Vec2 point, normal;
  float fraction = 1;
  float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
    Shape* s = ShapeOf(f);
    if (!s || !((mask >> (s->cachedLayer() & 31)) & 1u)) return -1;
    if (f->IsSensor() && !triggers) return -1;
    // A ray that starts inside a shape does not see that shape (any of its pieces).
    if (s->OverlapPoint(FromB2(origin))) return -1;
    best = f;
    point = p;
    normal = n;
    fraction = frac;
    return frac;
  }
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance,
                                                uint32_t layerMask, bool hitTriggers) {
  SyncTransforms();
  return RaycastNoSync(origin, direction, distance, layerMask, hitTriggers);
}

// Casts against the world as it stands, so the caller must have synced transforms if code moved
// anything. The direction may have any length, as it is normalised here.
std::optional<RaycastHit> PhysicsWorld::RaycastNoSync(Vec2 origin, Vec2 direction, float distance,
                                                      uint32_t layerMask, bool hitTriggers) {
  float len = direction.Magnitude();
  // Written as !(len > 0) so that a NaN length is turned away along with zero.
  if (!(len > 0) || !std::isfinite(len) || !std::isfinite(origin.x) || !std::isfinite(origin.y)) {
    return std::nullopt;
  }
  if (std::isnan(distance) || distance <= 0) return std::nullopt;
  // Box2D needs an end point; "endless" rays stop far beyond any level.
  distance = std::min(distance, 1e6f);
  Vec2 dir = direction / len;
  RayCallback cb;
  cb.world = this;
  cb.origin = ToB2(origin);
  cb.mask = layerMask;
  cb.triggers = hitTriggers;
  impl_->world.RayCast(&cb, ToB2(origin), ToB2(origin + dir * distance));
  if (!cb.best) return std::nullopt;
  Shape* s = ShapeOf(cb.best);
  RaycastHit hit;
  hit.point = FromB2(cb.point);
  hit.normal = FromB2(cb.normal);
  hit.fraction = cb.fraction;
  // The fraction refers to the limited length, not to the direction passed in. With direction (3,
  // 4), distance 10 and fraction 0.25, the unit direction is (0.6, 0.8) and the hit lies 2.5 units
  // away.
  hit.distance = cb.fraction * distance;
  hit.shape = s;
  hit.body = s->attachedBody();
  hit.object = &s->gameObject();
  hit.isTrigger = cb.best->IsSensor();
  return hit;
}

// Finds the first solid and the triggers before it in a single cast. The body in ignore is skipped
// with all its attached shapes, so a ray can start from inside or beside the object that fires it.
RayPath PhysicsWorld::RaycastPath(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask,
                                  const PhysicsBody* ignore) {
  SyncTransforms();
  RayPath out;
  float len = direction.Magnitude();
  if (!(len > 0) || !std::isfinite(len) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
      std::isnan(distance) || distance <= 0) {
    return out;
  }
  distance = std::min(distance, 1e6f);
  const Vec2 dir = direction / len;
  // Every trigger is kept (the ray goes on through it); a solid clips the ray, so the
  // nearest one is the last solid reported. Triggers past it are dropped afterwards.
  struct Collect : b2RayCastCallback {
    b2Vec2 origin;
    uint32_t mask;
    const PhysicsBody* ignore;
    b2Fixture* solid = nullptr;
    b2Vec2 solidPoint, solidNormal;
    float solidFraction = 1;
    struct Crossed {
      Shape* shape;
      b2Fixture* fixture;
      b2Vec2 point, normal;
      float fraction;
    };
    std::vector<Crossed> triggers;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
      Shape* s = ShapeOf(f);
      if (!s || !((mask >> (s->cachedLayer() & 31)) & 1u)) return -1;
      if (ignore && s->attachedBody() == ignore) return -1;
      if (s->OverlapPoint(FromB2(origin))) return -1;
      if (f->IsSensor()) {
        triggers.push_back({s, f, p, n, frac});
        // Returning 1 lets the ray go on at its current length, so a trigger never hides what lies
        // behind it.
        return 1;
      }
      solid = f;
      solidPoint = p;
      solidNormal = n;
      solidFraction = frac;
      return frac;
    }
  } cb;
  cb.origin = ToB2(origin);
  cb.mask = layerMask;
  cb.ignore = ignore;
  impl_->world.RayCast(&cb, ToB2(origin), ToB2(origin + dir * distance));
  auto hitOf = [&](Shape* s, b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) {
    RaycastHit h;
    h.point = FromB2(p);
    h.normal = FromB2(n);
    h.fraction = frac;
    h.distance = frac * distance;
    h.shape = s;
    h.body = s->attachedBody();
    h.object = &s->gameObject();
    h.isTrigger = f->IsSensor();
    return h;
  };
  if (cb.solid) out.solid = hitOf(ShapeOf(cb.solid), cb.solid, cb.solidPoint, cb.solidNormal, cb.solidFraction);
  // Reports arrive in the order of Box2D's tree, not by distance. Sorting makes the result nearest
  // first and lets the loop below stop at the first trigger beyond the solid.
  std::stable_sort(cb.triggers.begin(), cb.triggers.end(),
                   [](const auto& x, const auto& y) { return x.fraction < y.fraction; });
  for (const auto& t : cb.triggers) {
    // With the solid at 0.5 and triggers at 0.3 and 0.6, only the first is kept. A trigger at
    // exactly the solid's fraction still counts as entered.
    if (cb.solid && t.fraction > cb.solidFraction) break;
    // A shape of several pieces is entered once, where the ray first meets it.
    bool seen = false;
    for (const RaycastHit& h : out.triggers) seen = seen || h.shape.get() == t.shape;
    if (!seen) out.triggers.push_back(hitOf(t.shape, t.fixture, t.point, t.normal, t.fraction));
  }
  return out;
}

// Tells whether any shape of the body touches the trigger. The pair table answers for contacts
// already known; the geometric test covers overlaps for which no step has reported a contact yet.
bool PhysicsWorld::Overlaps(const Shape& trigger, const PhysicsBody& body) const {
  for (Shape* own : body.attachedShapes()) {
    if (own == &trigger) continue;
    if (impl_->pairs.count(PairKey(own->serial(), trigger.serial()))) return true;
    for (b2Fixture* fa : own->fixtures()) {
      for (b2Fixture* fb : trigger.fixtures()) {
        const b2Shape* sa = fa->GetShape();
        const b2Shape* sb = fb->GetShape();
        // One fixture can hold several child shapes, as a chain does with its segments, and
        // b2TestOverlap compares one child of each at a time.
        for (int32 i = 0; i < sa->GetChildCount(); ++i)
          for (int32 j = 0; j < sb->GetChildCount(); ++j)
            if (b2TestOverlap(sa, i, sb, j, fa->GetBody()->GetTransform(), fb->GetBody()->GetTransform()))
              return true;
      }
    }
  }
  return false;
}

// Calls the trigger's side at once, without the event queue and without telling the other shape.
// The reference stops further calls if a handler destroys that shape.
void PhysicsWorld::DeliverTriggerBegin(Shape& trigger, Shape& other) {
  Ref<Shape> keepOther(&other);
  PhysicsBody* body = trigger.attachedBody();
  ForReceivers(&trigger.gameObject(), body ? &body->gameObject() : nullptr, [&](Component& comp) {
    if (Shape* o = keepOther.get()) comp.OnTriggerBegin(*o);
  });
}

std::vector<Shape*> PhysicsWorld::OverlapPointAll(Vec2 p, uint32_t mask, bool hitTriggers) {
  SyncTransforms();
  struct Query : b2QueryCallback {
    b2Vec2 p;
    uint32_t mask;
    bool triggers;
    std::vector<Shape*> found;
    bool ReportFixture(b2Fixture* f) override {
      Shape* s = ShapeOf(f);
      if (!s || !((mask >> (s->cachedLayer() & 31)) & 1u)) return true;
      if (f->IsSensor() && !triggers) return true;
      // The box query only compares bounding boxes, so the exact point test decides. The search in
      // found keeps a shape with several fixtures from being listed twice.
      if (f->TestPoint(p) && std::find(found.begin(), found.end(), s) == found.end())
        found.push_back(s);
      return true;
    }
  } q;
  q.p = ToB2(p);
  q.mask = mask;
  q.triggers = hitTriggers;
  b2AABB box;
  // A tiny box around the point is enough, because Box2D has to find only the fixtures whose
  // bounds contain it.
  box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
  impl_->world.QueryAABB(&q, box);
  // Newest first: what was added last is drawn on top in most scenes.
  std::sort(q.found.begin(), q.found.end(),
            [](Shape* a, Shape* b) { return a->serial() > b->serial(); });
  return q.found;
}

Shape* PhysicsWorld::OverlapPoint(Vec2 p, uint32_t mask, bool hitTriggers) {
  auto all = OverlapPointAll(p, mask, hitTriggers);
  return all.empty() ? nullptr : all.front();
}

// Writes the velocities of the object's first body that is in the world. If there is none, out is
// left untouched, so the keys are absent rather than zero.
void PhysicsWorld::Dump(const Object& o, nlohmann::json& out) const {
  for (const auto& c : o.components()) {
    auto* b = dynamic_cast<const PhysicsBody*>(c.get());
    if (!b || !b->inWorld()) continue;
    Vec2 v = b->velocity();
    out["velocity"] = {v.x, v.y};
    out["angularVelocity"] = b->angularVelocity();
    return;
  }
}

}  // namespace engine
