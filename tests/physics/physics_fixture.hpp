/*
 * Gives physics tests small ready-made scenes and a record of the events that physics reports.
 * PhysicsTest builds objects on the runtime of its base class, and Steps moves that runtime on by
 * fixed steps. An EventLog added to an object turns its callbacks into Seen entries through Add,
 * which stamps the step count, stores the entry and then calls onEvent. Tests read the entries
 * back afterwards, or react to them as they arrive through onEvent.
 */
#pragma once
// Small scenes for physics tests: bodies with shapes made in code, and a behaviour that
// writes down every physics event it receives.

#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/reflect.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/circle_shape.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/physics_world.hpp"
#include "support/test_runtime.hpp"

namespace physics_test {

struct Seen {
  std::string kind;   // "begin", "end", "tbegin", "tstay", "tend", "particle"
  std::string other;  // name of the other object (or shape's object for triggers)
  // Left default for trigger and particle events, which carry no contact data.
  engine::Contact contact;
  long long step = 0;
};

class EventLog : public engine::Behaviour {
  RICO_COMPONENT(EventLog, engine::Behaviour)
 public:
  std::vector<Seen> seen;
  std::function<void(const Seen&)> onEvent;

  int Count(const std::string& kind) const {
    int n = 0;
    for (auto& s : seen) n += s.kind == kind;
    return n;
  }
  // The pointer leads into seen, so a later event that makes the vector grow leaves it dangling;
  // read it before stepping on.
  const Seen* First(const std::string& kind) const {
    for (auto& s : seen)
      if (s.kind == kind) return &s;
    return nullptr;
  }
  void OnContactBegin(const engine::Contact& c) override {
    // The other object may be null in a contact, which is logged under an empty name.
    Add("begin", c.otherObject ? c.otherObject->name() : "", c);
  }
  void OnContactEnd(const engine::Contact& c) override {
    Add("end", c.otherObject ? c.otherObject->name() : "", c);
  }
  void OnTriggerBegin(engine::Shape& s) override { Add("tbegin", s.gameObject().name()); }
  void OnTriggerStay(engine::Shape& s) override { Add("tstay", s.gameObject().name()); }
  void OnTriggerEnd(engine::Shape& s) override { Add("tend", s.gameObject().name()); }
  void OnParticleHit(engine::Object& o) override { Add("particle", o.name()); }

 private:
  void Add(const char* kind, std::string other, engine::Contact c = {}) {
    Seen s{kind, std::move(other), c, engine::Runtime::Current().time().stepCount};
    // Stored before the hook runs, so a hook that calls Count already finds this event. The hook
    // gets the local copy, which stays valid even if it clears seen or causes another event.
    seen.push_back(s);
    if (onEvent) onEvent(s);
  }
};

class PhysicsTest : public testing_support::RuntimeTest {
 protected:
  engine::PhysicsWorld& world() { return rt->GetSystem<engine::PhysicsWorld>(); }

  engine::Object* Make(const std::string& name, engine::Vec2 pos,
                       engine::Transform* parent = nullptr) {
    engine::Object* o = rt->CreateObject(name, parent);
    o->transform().SetPosition({pos.x, pos.y, 0});
    return o;
  }
  // A box body; static boxes are ground and walls.
  engine::Object* Box(const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                      engine::BodyType type = engine::BodyType::Dynamic) {
    engine::Object* o = Make(name, pos);
    auto* b = o->AddComponent<engine::PhysicsBody>();
    b->SetBodyType(type);
    o->AddComponent<engine::BoxShape>()->SetSize(size);
    return o;
  }
  engine::Object* Ball(const std::string& name, engine::Vec2 pos, float radius = 0.5f) {
    engine::Object* o = Make(name, pos);
    o->AddComponent<engine::PhysicsBody>();
    o->AddComponent<engine::CircleShape>()->SetRadius(radius);
    return o;
  }
  engine::Object* Ground(float top = 0) {
    // The box is 1 high, so its centre lies half a unit below the wanted top: Ground(2) is centred
    // at y 1.5 and spans 1 to 2. It reaches from x -20 to 20.
    return Box("Ground", {0, top - 0.5f}, {40, 1}, engine::BodyType::Static);
  }
  // Runs physics steps one frame each.
  void Steps(int n) {
    // A frame lasts exactly one fixed step, so n frames add up to n steps of simulated time.
    for (int i = 0; i < n; ++i) rt->Frame(rt->time().fixedDeltaTime);
  }
  static engine::PhysicsBody* BodyOf(engine::Object* o) {
    return o->GetComponent<engine::PhysicsBody>();
  }
  static engine::Vec2 Pos(engine::Object* o) { return o->transform().position().xy(); }
};

}  // namespace physics_test
