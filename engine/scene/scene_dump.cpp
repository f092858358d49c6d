/*
 * Writes the state of the world as one JSON object: the clock and scene name first, then an entry
 * per object with its placement, its components' declared fields and whatever the systems add.
 */
#include "engine/scene/scene_dump.hpp"

#include "engine/core/project_settings.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

nlohmann::json DumpWorld(const Runtime& rt) {
  using nlohmann::json;
  const TimeState& t = rt.time();
  json out = {{"frame", t.frameCount},
              {"time", t.time},
              {"realTime", t.realTime},
              {"timeScale", t.timeScale},
              {"fixedDeltaTime", t.fixedDeltaTime},
              {"scene", rt.activeScene().name}};
  WriteContext wctx;
  json objects = json::array();
  // The settings are reached through a non-const runtime, but are used here only to turn layer
  // numbers into names.
  auto& project = const_cast<Runtime&>(rt).project();
  for (Object* o : rt.AllObjects(true)) {
    const Transform& tr = o->transform();
    // These are local values, so a child's position is relative to its parent, not to the world.
    Vec3 p = tr.localPosition(), e = tr.localEulerAngles(), s = tr.localScale();
    json jo = {{"path", o->Path()},
               {"name", o->name()},
               {"tag", o->tag()},
               {"layer", project.LayerToName(o->layer())},
               {"active", o->activeSelf()},
               {"position", {p.x, p.y, p.z}},
               {"rotation", {e.x, e.y, e.z}},
               {"scale", {s.x, s.y, s.z}}};
    json comps = json::array();
    for (const auto& c : o->components()) {
      // A destroyed component can still be in the object's list, so it is left out here.
      if (c->IsDestroyed()) continue;
      json jc = {{"type", c->TypeName()}, {"enabled", c->enabled()}};
      // Each field comes with the type that declares it, and the component is cast to that type
      // before the field is read. Fields share one JSON object with "type" and "enabled", so a
      // field of either name would replace that value.
      for (auto [owner, f] : c->Type().AllFields()) jc[f->name] = f->write(owner->cast(c.get()), wctx);
      comps.push_back(std::move(jc));
    }
    jo["components"] = std::move(comps);
    // Systems come last, when the entry already holds the object's own data.
    for (System* s : rt.systems()) s->Dump(*o, jo);
    objects.push_back(std::move(jo));
  }
  out["objects"] = std::move(objects);
  return out;
}

}  // namespace engine
