#pragma once
// Mechanisms on the real physics and the shipped assets: a level scene whose level is an
// empty floor at y = 0 (tests/data/game/figures/mechanisms.json), or no level at all, and
// helpers that build waypoint chains, kinematic pieces and probes in it.

#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/physics/physics_types.hpp"
#include "ragdoll_fixture.hpp"

namespace mechanisms_test {

using engine::Object;
using engine::PhysicsBody;
using engine::Vec2;
using engine::Vec3;

class MechanismTest : public figures_test::FigureTest {
 protected:
  // The level scene, played: LevelState::Instance() is the level's controller.
  void InLevel() { StartLevel("mechanisms", false); }

  // A container whose children, in order, are waypoints at the given points.
  Object* Waypoints(const std::vector<Vec2>& at, const std::string& name = "Path") {
    Object* path = rt->CreateObject(name);
    for (size_t i = 0; i < at.size(); ++i) {
      Object* p = rt->CreateObject("P" + std::to_string(i), &path->transform());
      p->transform().SetPosition({at[i].x, at[i].y, 0});
    }
    return path;
  }
  Object* Kinematic(const std::string& name, const std::string& tag, Vec2 at, Vec2 size = {1, 0.4f}) {
    return Block(name, tag, at, size, engine::BodyType::Kinematic);
  }
  // A free box of mass 1; gravity as given.
  Object* Loose(const std::string& name, const std::string& tag, Vec2 at, float gravity = 1,
                Vec2 size = {0.4f, 0.4f}) {
    Object* o = Block(name, tag, at, size, engine::BodyType::Dynamic);
    o->GetComponent<PhysicsBody>()->SetGravityScale(gravity);
    return o;
  }
  // A finger down and up at a world point as the main camera sees it, a frame each.
  void TapWorld(Vec2 world) {
    auto* cam = rt->FindObject("Main Camera")->GetComponent<engine::Camera>();
    const Vec2 screen = cam->WorldToScreenPoint({world.x, world.y, 0}).xy();
    engine::Input::InjectPointer(screen, true);
    Frames(1);
    engine::Input::InjectPointer(screen, false);
    Frames(1);
  }
  // Physics steps of exactly 0.01 s: one frame, one step.
  void Steps(int n) { Frames(n, 0.01); }

  static PhysicsBody* BodyOf(Object* o) { return o->GetComponent<PhysicsBody>(); }
  static Vec2 At(Object* o) { return o->transform().position().xy(); }
};

}  // namespace mechanisms_test
