#pragma once
// Weapons of the scenery on the real physics and the shipped assets: missiles, cannons,
// scenery guns, hint lines and hanging figures, in the mechanisms' empty level (a floor
// at y = 0) or the explosives' level (one enemy, one bystander).

#include <memory>
#include <string>

#include "engine/render/world_text.hpp"
#include "mechanisms_fixture.hpp"
#include "support/test_runtime.hpp"

namespace weapons_test {

using engine::Object;
using engine::PhysicsBody;
using engine::Vec2;
using engine::Vec3;

inline engine::Template Inline(const std::string& json) {
  return engine::Template("inline", std::make_shared<const nlohmann::json>(nlohmann::json::parse(json)));
}
inline engine::Template Named(const std::string& name) {
  std::string err;
  engine::Template t = engine::LookUpTemplate(name, &err);
  EXPECT_TRUE(t) << err;
  return t;
}
// Live objects of a name.
inline int Live(const std::string& name) {
  int n = 0;
  for (Object* o : engine::Runtime::Current().AllObjects())
    if (!o->IsDestroyed() && o->name() == name) ++n;
  return n;
}

class WeaponTest : public mechanisms_test::MechanismTest {
 protected:
  // A free box of mass 1 without gravity: shots and probes.
  static constexpr const char* kShot =
      R"({"name": "Shell", "components": [{"type": "PhysicsBody", "bodyType": 1, "gravityScale": 0},
          {"type": "CircleShape", "radius": 0.1}]})";

  engine::WorldText* Counter() {
    Object* o = rt->CreateObject("Counter");
    return o->AddComponent<engine::WorldText>();
  }
  // An object with a child "Muzzle" at `at`, turned `degrees`.
  Object* WithMuzzle(const std::string& name, Vec2 at, float degrees = 0) {
    Object* o = rt->CreateObject(name);
    o->transform().SetPosition({at.x, at.y, 0});
    o->transform().SetRotation(engine::Quat::Euler(0, 0, degrees));
    Object* m = rt->CreateObject("Muzzle", &o->transform());
    m->transform().SetLocalPosition({0, 0, 0});
    return o;
  }
  // Game times of the shots a weapon fired over `seconds` of 0.01 s frames, read from
  // its latest shot (earlier ones may be gone already).
  template <class W>
  std::vector<double> ShotTimes(W* weapon, double seconds) {
    std::vector<double> at;
    Object* last = weapon->obj.get();
    for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) {
      Steps(1);
      if (Object* now = weapon->obj.get(); now && now != last) {
        at.push_back(engine::Time::time());
        last = now;
      }
    }
    return at;
  }
};

}  // namespace weapons_test
