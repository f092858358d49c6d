/*
 * Looks over a built but unplayed object tree and returns one line of text for each set-up that
 * could not work in play. CheckMechanisms is the main entry: it tests movers, rotators and
 * spawners itself, gathers the ropes, and then lets the scenery, gravity and portal helpers append
 * to the same list before it adds the weapon faults. The checks only read the tree, so an empty
 * list means that none of these rules was broken. The template helpers work on JSON data instead
 * of built objects, because what a gun or spawner will create does not exist yet.
 */
#include "game/level/mechanism_check.hpp"

#include <cmath>
#include <functional>

#include "engine/core/object.hpp"
#include "engine/core/template.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/edge_shape.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/polygon_shape.hpp"
#include "engine/physics/shape.hpp"
#include "game/explosives/cannon.hpp"
#include "game/player/gun.hpp"
#include "game/mechanisms/gravity_controller.hpp"
#include "game/mechanisms/moving_object.hpp"
#include "game/mechanisms/portal.hpp"
#include "game/mechanisms/triggers.hpp"
#include "game/scenery/ground.hpp"
#include "game/scenery/outline_fault.hpp"
#include "game/scenery/water.hpp"

namespace game {

namespace {

// "a kinematic body" or what is wrong with the one there is.
std::string KinematicFault(const engine::Object& o) {
  const auto* body = o.GetComponent<engine::PhysicsBody>();
  // The texts are sentence endings: the caller puts the object's path and component name in front.
  // An empty string means the body is as required.
  if (!body) return "has no PhysicsBody";
  if (!body->isKinematic()) return "needs a kinematic PhysicsBody (bodyType 1)";
  return {};
}

// Segments are taken in child order, and each must be hinged to the one before it, the first to
// something not tagged "Rope". The chain of tests reports at most one fault per segment, the most
// basic first.
void CheckRope(const engine::Object& rope, std::vector<std::string>& out) {
  const engine::PhysicsBody* previous = nullptr;
  int index = 0;
  for (const engine::Transform* c : rope.transform().children()) {
    const engine::Object& seg = c->gameObject();
    // Children without the tag, such as an anchor, are passed over without using up a segment
    // number.
    if (!seg.CompareTag("Rope")) continue;
    const std::string where = seg.Path() + ": rope segment " + std::to_string(index);
    const auto* hinge = seg.GetComponent<engine::HingeJoint>();
    const engine::PhysicsBody* to = hinge ? hinge->connectedBody() : nullptr;
    if (!seg.GetComponent<engine::PhysicsBody>())
      out.push_back(where + " has no PhysicsBody");
    else if (!hinge)
      out.push_back(where + " has no HingeJoint");
    else if (!to)
      out.push_back(where + " is hinged to nothing" + (index == 0 ? " (the first must hang from its anchor)" : ""));
    else if (index == 0 && to->gameObject().CompareTag("Rope"))
      out.push_back(where + " is the first and must hang from an anchor, not from another segment");
    else if (index > 0 && to != previous)
      out.push_back(where + " must be hinged to the segment before it");
    // A segment without a body leaves null here, so a following segment that is hinged to some
    // body is reported as well.
    previous = seg.GetComponent<engine::PhysicsBody>();
    ++index;
  }
}

// Terrain and water: a ground's authored outline must fill and collide; a water body
// must be wide enough for one surface segment.
void CheckScenery(const engine::Object& root, std::vector<std::string>& out) {
  for (const Ground* g : root.GetComponentsInChildren<Ground>(true)) {
    const engine::Object& o = g->gameObject();
    const auto* edge = o.GetComponent<engine::EdgeShape>();
    if (!edge) {
      out.push_back(o.Path() + ": Ground has no EdgeShape holding its points");
      // Without an EdgeShape there are no points to judge, and the PolygonShape test is skipped
      // for this ground too.
      continue;
    }
    // OutlineFault gives an empty string for a usable outline; otherwise its text completes the
    // sentence.
    if (std::string f = OutlineFault(edge->points()); !f.empty()) out.push_back(o.Path() + ": Ground outline " + f);
    if (!o.GetComponent<engine::PolygonShape>())
      out.push_back(o.Path() + ": Ground has no PolygonShape (its collision outline)");
  }
  for (const Water* w : root.GetComponentsInChildren<Water>(true)) {
    const engine::Object& o = w->gameObject();
    // The width comes from the box on the child named "WaterLine", not from the water object
    // itself.
    const engine::Transform* line = o.transform().Find("WaterLine");
    const auto* box = line ? line->gameObject().GetComponent<engine::BoxShape>() : nullptr;
    if (!box) {
      out.push_back(o.Path() + ": Water has no child \"WaterLine\" with a BoxShape");
      continue;
    }
    // Half a unit rounds to none (halves go to the even neighbour): it must be more.
    const float width = std::fabs(box->size().x);
    // Asking Water for its own segment count keeps this rule in step with its rounding: a width of
    // 0.5 gives 0 segments and is reported.
    if (Water::SegmentCount(width) < 1)
      out.push_back(o.Path() + ": Water is " + std::to_string(width) + " units wide; it needs more than 0.5");
  }
}

// Gravity switches need vectors and a positive, finite interval (at 0 or below the
// world would switch every frame); a portal that sends must know what it sends.
void CheckGravityAndPortals(const engine::Object& root, std::vector<std::string>& out) {
  for (const GravityController* g : root.GetComponentsInChildren<GravityController>(true)) {
    const engine::Object& o = g->gameObject();
    // Written as "not above 0" so that a NaN interval fails as well; the second test catches
    // infinity.
    if (!(g->interval > 0) || !std::isfinite(g->interval))
      out.push_back(o.Path() + ": GravityController interval must be a positive number of seconds, is " +
                    std::to_string(g->interval));
    if (g->gravityVectors.empty()) out.push_back(o.Path() + ": GravityController has no gravityVectors");
    for (size_t i = 0; i < g->gravityVectors.size(); ++i)
      if (!std::isfinite(g->gravityVectors[i].x) || !std::isfinite(g->gravityVectors[i].y))
        out.push_back(o.Path() + ": GravityController gravityVectors " + std::to_string(i) + " is not a number");
  }
  for (const Portal* p : root.GetComponentsInChildren<Portal>(true)) {
    const engine::Object& o = p->gameObject();
    // A portal without a target sends nothing, so it may go without tags.
    if (p->portalTarget && p->tags.empty())
      out.push_back(o.Path() + ": Portal has a portalTarget but no tags (it would move nothing)");
    if (p->portalTarget.get() == p) out.push_back(o.Path() + ": Portal names itself as its portalTarget");
    bool trigger = false;
    // One trigger among several shapes is enough; solid shapes beside it do no harm to this rule.
    for (const engine::Shape* s : o.GetComponents<engine::Shape>()) trigger = trigger || s->isTrigger();
    if (!trigger) out.push_back(o.Path() + ": Portal has no trigger shape to enter");
  }
}

}  // namespace

namespace {

// The template and the ones it extends, nearest first, until `visit` returns true.
template <class F>
bool WalkTemplate(const engine::Template& t, F&& visit) {
  engine::Template at = t;
  // The limit of eight templates ends a chain that loops: if A extends B and B extends A, the walk
  // stops after eight visits and returns false. An empty template or one whose data is not an
  // object ends it earlier.
  for (int depth = 0; depth < 8 && at && at.data().is_object(); ++depth) {
    const auto& j = at.data();
    if (visit(j)) return true;
    if (!j.contains("template") || !j["template"].is_string()) break;
    std::string err;
    // The name is copied out of j before "at" is replaced, since j refers to the old template's
    // data. The error text is dropped, so a look-up that yields an empty template simply ends the
    // walk.
    at = engine::LookUpTemplate(j["template"].get<std::string>(), &err);
  }
  return false;
}

}  // namespace

// A match anywhere along the chain counts, so a component that only an extended template lists is
// found as well. Only the top-level "components" array is read, not those of child objects.
bool TemplateHas(const engine::Template& t, const std::string& type) {
  return WalkTemplate(t, [&](const nlohmann::json& j) {
    if (j.contains("components") && j["components"].is_array())
      for (const auto& c : j["components"])
        if (c.is_object() && c.value("type", std::string()) == type) return true;
    return false;
  });
}

std::string TemplateTag(const engine::Template& t) {
  std::string tag;
  WalkTemplate(t, [&](const nlohmann::json& j) {
    // A missing tag, or one that is not a string, sends the walk on to the extended template. The
    // nearest tag wins: "Enemy" on the template itself hides "Prop" on the one it extends.
    if (!j.contains("tag") || !j["tag"].is_string()) return false;
    tag = j["tag"].get<std::string>();
    return true;
  });
  return tag;
}

// A negative shotsNumber means firing without end, and only then do unremoved shots pile up
// without limit; a gun with 10 shots passes whatever becomes of them. A Lifetime on the shot's
// template is accepted in place of the weapon's own removal.
std::vector<std::string> CheckWeapons(const engine::Object& root) {
  std::vector<std::string> out;
  for (const Gun* g : root.GetComponentsInChildren<Gun>(true))
    if (g->shotsNumber < 0 && !g->ShotsRemoved() && !TemplateHas(g->projectileTemplate, "Lifetime"))
      out.push_back(g->gameObject().Path() +
                    ": Gun fires without end and its shots are never removed (give shotLifetime a time, or "
                    "the projectile a Lifetime)");
  // Whether a cannon removes its shots depends on their being ragdolls, which has to be read from
  // the template because no shot has been built.
  for (const Cannon* c : root.GetComponentsInChildren<Cannon>(true))
    if (c->shotsNumber < 0 && !c->ShotsRemoved(TemplateHas(c->objectTemplate, "Ragdoll")) &&
        !TemplateHas(c->objectTemplate, "Lifetime"))
      out.push_back(c->gameObject().Path() +
                    ": Cannon fires without end and its shots are never removed (set destroyObj, give "
                    "shotLifetime a time, or the shot a Lifetime)");
  return out;
}

std::vector<std::string> CheckMechanisms(const engine::Object& root) {
  std::vector<std::string> out;
  for (const MovingObject* m : root.GetComponentsInChildren<MovingObject>(true)) {
    const engine::Object& o = m->gameObject();
    if (std::string f = KinematicFault(o); !f.empty()) out.push_back(o.Path() + ": MovingObject " + f);
    // A missing waypoints object counts as 0 waypoints, so it falls under the same test and
    // message.
    const engine::Object* path = m->waypoints.get();
    const int n = path ? path->transform().childCount() : 0;
    // A returning mover needs two points to travel between: with returning set and one waypoint, 1
    // is below 2 and the line is written.
    const int need = m->returning ? 2 : 1;
    if (n < need)
      out.push_back(o.Path() + ": MovingObject needs at least " + std::to_string(need) + " waypoint" +
                    (need > 1 ? "s (it returns)" : "") + ", has " + std::to_string(n) +
                    (path ? "" : " (no waypoints object)"));
  }
  for (const RotatingObject* r : root.GetComponentsInChildren<RotatingObject>(true)) {
    const engine::Object& o = r->gameObject();
    if (std::string f = KinematicFault(o); !f.empty()) out.push_back(o.Path() + ": RotatingObject " + f);
  }
  for (const ObjectSpawner* s : root.GetComponentsInChildren<ObjectSpawner>(true)) {
    const engine::Object& o = s->gameObject();
    // The negated comparisons also reject NaN. Equal bounds pass, so a minimum and maximum of 2
    // give a valid fixed pause.
    if (!(s->minTimeBetweenSpawn > 0) || !(s->maxTimeBetweenSpawn > 0) ||
        s->minTimeBetweenSpawn > s->maxTimeBetweenSpawn)
      out.push_back(o.Path() + ": ObjectSpawner pauses must be positive and in order (min " +
                    std::to_string(s->minTimeBetweenSpawn) + ", max " + std::to_string(s->maxTimeBetweenSpawn) +
                    ")");
    bool any = false;
    // Empty entries in the list are tolerated as long as one template is set.
    for (const engine::Template& t : s->objectsToSpawn) any = any || static_cast<bool>(t);
    if (!any) out.push_back(o.Path() + ": ObjectSpawner has nothing to spawn");
  }
  // A rope: an object whose children include segments tagged "Rope".
  std::vector<const engine::Object*> ropes;
  // The function calls itself through the captured variable, which is why it is a std::function
  // and not a plain auto lambda. An object is added after its children have been searched, so
  // nested ropes are reported before the one that holds them.
  std::function<void(const engine::Object&)> find = [&](const engine::Object& o) {
    bool rope = false;
    for (const engine::Transform* c : o.transform().children()) {
      rope = rope || c->gameObject().CompareTag("Rope");
      find(c->gameObject());
    }
    if (rope) ropes.push_back(&o);
  };
  find(root);
  for (const engine::Object* rope : ropes) CheckRope(*rope, out);
  CheckScenery(root, out);
  CheckGravityAndPortals(root, out);
  // The strings are moved out of the temporary list, which lives until the loop ends.
  for (std::string& w : CheckWeapons(root)) out.push_back(std::move(w));
  return out;
}

}  // namespace game
