// The same world stepped through the engine and through Box2D directly, side by side:
// 300 bodies (boxes, circles, and 10 jointed figures of 13 parts) on a floor between two
// walls, 1000 steps of 0.01 s. The engine builds it from a scene file and makes the same
// Box2D calls in the same order, so both worlds move identically (the run lines show the
// bodies still awake and a checksum of their places at the end).
//
// Engine side, twice: one frame per step (every frame's behaviour dispatch charged to a
// single step), and the game's own cadence of 60 frames a second over 0.01 s steps. Times
// are this thread's CPU time; pairs alternate which side runs first. The last line is the
// median ratio at the game's cadence; the line above it gives the one-frame-per-step one.

#include <box2d/box2d.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/circle_shape.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_world.hpp"

namespace {

// CPU time of this thread: other programs sharing the machine stretch wall time, not this.
double CpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

constexpr int kSteps = 1000;
constexpr float kStep = 0.01f;
constexpr int kFigures = 10;
constexpr int kLoose = 170;  // + 10 x 13 parts = 300 bodies

// One description feeds both builders, so the two worlds are the same.
struct PartSpec {
  const char* name;
  int parent;    // index of the part it hangs from (-1: none)
  float x, y;    // centre, relative to the figure's origin
  float w, h;    // box size; h 0 makes a circle of radius w
  float jx, jy;  // hinge point, relative to the figure's origin
  float lo, hi;  // hinge limits, degrees
};

const PartSpec kParts[13] = {
    {"Torso", -1, 0, 1.6f, 0.4f, 0.9f, 0, 0, 0, 0},
    {"Neck", 0, 0, 2.15f, 0.15f, 0.2f, 0, 2.05f, -20, 20},
    {"Head", 1, 0, 2.5f, 0.25f, 0, 0, 2.25f, -30, 30},
    {"RightArm", 0, 0.35f, 1.8f, 0.5f, 0.12f, 0.15f, 1.9f, -90, 90},
    {"RightHand", 3, 0.8f, 1.8f, 0.4f, 0.1f, 0.6f, 1.8f, -60, 60},
    {"LeftArm", 0, -0.35f, 1.8f, 0.5f, 0.12f, -0.15f, 1.9f, -90, 90},
    {"LeftHand", 5, -0.8f, 1.8f, 0.4f, 0.1f, -0.6f, 1.8f, -60, 60},
    {"RightThigh", 0, 0.12f, 0.9f, 0.14f, 0.5f, 0.12f, 1.15f, -60, 30},
    {"RightShin", 7, 0.12f, 0.45f, 0.12f, 0.45f, 0.12f, 0.67f, 0, 90},
    {"RightFoot", 8, 0.2f, 0.17f, 0.25f, 0.08f, 0.12f, 0.22f, -20, 20},
    {"LeftThigh", 0, -0.12f, 0.9f, 0.14f, 0.5f, -0.12f, 1.15f, -60, 30},
    {"LeftShin", 10, -0.12f, 0.45f, 0.12f, 0.45f, -0.12f, 0.67f, 0, 90},
    {"LeftFoot", 11, -0.05f, 0.17f, 0.25f, 0.08f, -0.12f, 0.22f, -20, 20},
};

struct LooseSpec {
  float x, y, size;
  bool circle;
};

std::vector<LooseSpec> LooseBodies() {
  std::vector<LooseSpec> out;
  for (int i = 0; i < kLoose; ++i) {
    int col = i % 17, row = i / 17;
    float size = 0.4f + 0.05f * static_cast<float>((i * 7) % 5);
    out.push_back(
        {-16 + col * 2.0f + 0.3f * static_cast<float>(row % 2), 6 + row * 1.3f, size, i % 2 == 1});
  }
  return out;
}

float FigureX(int f) {
  return -15 + f * 3.3f;
}

// ---------------------------------------------------------------- through the engine

// Built from a scene file, as levels are: fields are set before anything enters the
// world, so the engine makes the same Box2D calls in the same order as the raw side.
nlohmann::json SceneJson() {
  using nlohmann::json;
  json objects = json::array();
  auto box = [](float w, float h) { return json{{"type", "BoxShape"}, {"size", {w, h}}}; };
  auto staticBox = [&](const char* name, float x, float y, float w, float h) {
    objects.push_back({{"name", name},
                       {"position", {x, y, 0}},
                       {"components", {{{"type", "PhysicsBody"}, {"bodyType", 2}}, box(w, h)}}});
  };
  staticBox("Floor", 0, -0.5f, 40, 1);
  staticBox("LeftWall", -20.5f, 10, 1, 20);
  staticBox("RightWall", 20.5f, 10, 1, 20);
  const json body = {{"type", "PhysicsBody"}, {"useAutoMass", true}, {"angularDrag", 0}};
  for (const LooseSpec& s : LooseBodies()) {
    json shape =
        s.circle ? json{{"type", "CircleShape"}, {"radius", s.size * 0.5f}} : box(s.size, s.size);
    objects.push_back(
        {{"name", "Loose"}, {"position", {s.x, s.y, 0}}, {"components", {body, shape}}});
  }
  for (int f = 0; f < kFigures; ++f) {
    std::string fig = "f" + std::to_string(f);
    std::vector<json> parts;
    for (int i = 0; i < 13; ++i) {
      const PartSpec& p = kParts[i];
      // Positions are local to the part above (or the figure's root).
      float px = p.parent >= 0 ? kParts[p.parent].x : 0,
            py = p.parent >= 0 ? kParts[p.parent].y : 0;
      json comps = {body,
                    p.h == 0 ? json{{"type", "CircleShape"}, {"radius", p.w}} : box(p.w, p.h)};
      if (p.parent >= 0)
        comps.push_back({{"type", "HingeJoint"},
                         {"connectedBody", {{"ref", fig + "p" + std::to_string(p.parent)}}},
                         {"anchor", {p.jx - p.x, p.jy - p.y}},
                         {"useLimits", true},
                         {"limits", {{"min", p.lo}, {"max", p.hi}}}});
      parts.push_back({{"id", fig + "p" + std::to_string(i)},
                       {"name", p.name},
                       {"position", {p.x - px, p.y - py, 0}},
                       {"components", comps},
                       {"children", json::array()}});
    }
    // Nest each part under its parent part, deepest first.
    for (int i = 12; i >= 1; --i)
      parts[kParts[i].parent]["children"].insert(parts[kParts[i].parent]["children"].begin(),
                                                 parts[i]);
    objects.push_back(
        {{"name", "Figure"}, {"position", {FigureX(f), 0.5f, 0}}, {"children", {parts[0]}}});
  }
  return json{{"objects", objects}};
}

struct Timing {
  double totalMs = 0;  // the whole frames
  double box2dMs = 0;  // of which Box2D's own step, as it measures itself
  int awake = 0;
  int steps = kSteps;
  double checksum = 0;  // sum of the bodies' x and y at the end
};

// frameSeconds 0 runs one frame per step; otherwise frames of that length (the game runs
// 60 frames a second over 0.01 s steps, so frames carry one or two steps).
Timing RunEngine(const std::string& sceneFile, double frameSeconds) {
  engine::Runtime rt;
  engine::Time::SetFixedDeltaTime(kStep);
  if (auto err = rt.LoadSceneNow(sceneFile)) {
    std::fprintf(stderr, "bench scene: %s\n", err->c_str());
    std::exit(1);
  }
  rt.Frame(0);  // starts; no step yet
  b2World& world = rt.GetSystem<engine::PhysicsWorld>().b2world();
  Timing t;
  const long long first = rt.time().stepCount;
  double t0 = CpuMs();
  if (frameSeconds <= 0) {
    for (int i = 0; i < kSteps; ++i) {
      rt.Frame(kStep);
      t.box2dMs += world.GetProfile().step;
    }
  } else {
    while (rt.time().stepCount - first < kSteps) rt.Frame(frameSeconds);
  }
  double t1 = CpuMs();
  t.steps = static_cast<int>(rt.time().stepCount - first);
  t.totalMs = t1 - t0;
  for (engine::PhysicsBody* b : rt.FindAll<engine::PhysicsBody>()) {
    t.awake += b->IsAwake();
    if (b->bodyType() == engine::BodyType::Dynamic) t.checksum += b->position().x + b->position().y;
  }
  return t;
}

// ---------------------------------------------------------------- through Box2D

// Boxes as the engine makes them: four corners through Box2D's general polygon set-up.
b2PolygonShape Rect(float w, float h) {
  float x = w * 0.5f, y = h * 0.5f;
  b2Vec2 v[4] = {{-x, -y}, {x, -y}, {x, y}, {-x, y}};
  b2PolygonShape s;
  s.Set(v, 4);
  return s;
}

Timing RunRaw() {
  b2World world(b2Vec2(0, -9.81f));
  b2BodyDef groundDef;  // the engine's world keeps one body for joints to the world
  world.CreateBody(&groundDef);
  auto staticBox = [&](float x, float y, float w, float h) {
    b2BodyDef d;
    d.position.Set(x, y);
    b2Body* b = world.CreateBody(&d);
    b2PolygonShape s = Rect(w, h);
    b2FixtureDef fd;
    fd.shape = &s;
    fd.friction = 0.4f;
    b->CreateFixture(&fd);
  };
  staticBox(0, -0.5f, 40, 1);
  staticBox(-20.5f, 10, 1, 20);
  staticBox(20.5f, 10, 1, 20);

  auto dynamicBody = [&](float x, float y, float w, float h, bool circle) {
    b2BodyDef d;
    d.type = b2_dynamicBody;
    d.position.Set(x, y);
    d.angularDamping = 0;
    b2Body* b = world.CreateBody(&d);
    b2FixtureDef fd;
    fd.density = 1;
    fd.friction = 0.4f;
    b2CircleShape c;
    b2PolygonShape p;
    if (circle) {
      c.m_radius = w;
      fd.shape = &c;
    } else {
      p = Rect(w, h);
      fd.shape = &p;
    }
    b->CreateFixture(&fd);
    return b;
  };
  for (const LooseSpec& s : LooseBodies())
    dynamicBody(s.x, s.y, s.circle ? s.size * 0.5f : s.size, s.size, s.circle);
  for (int f = 0; f < kFigures; ++f) {
    std::vector<b2Body*> parts;
    std::vector<b2Vec2> at;
    for (const PartSpec& p : kParts) {
      // Placed as the engine places nested objects: the parent's place plus the offset.
      b2Vec2 base = p.parent >= 0 ? at[p.parent] : b2Vec2(FigureX(f), 0.5f);
      float px = p.parent >= 0 ? kParts[p.parent].x : 0,
            py = p.parent >= 0 ? kParts[p.parent].y : 0;
      b2Vec2 c(base.x + (p.x - px), base.y + (p.y - py));
      at.push_back(c);
      b2Body* b = dynamicBody(c.x, c.y, p.w, p.h, p.h == 0);
      if (p.parent >= 0) {
        b2RevoluteJointDef j;
        j.Initialize(parts[p.parent], b, b2Vec2(c.x + (p.jx - p.x), c.y + (p.jy - p.y)));
        j.enableLimit = true;
        j.lowerAngle = p.lo * (b2_pi / 180);
        j.upperAngle = p.hi * (b2_pi / 180);
        world.CreateJoint(&j);
      }
      parts.push_back(b);
    }
  }
  Timing t;
  double t0 = CpuMs();
  for (int i = 0; i < kSteps; ++i) {
    world.Step(kStep, 8, 3);
    t.box2dMs += world.GetProfile().step;
  }
  double t1 = CpuMs();
  t.totalMs = t1 - t0;
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    if (b->GetType() != b2_dynamicBody) continue;
    t.awake += b->IsAwake();
    t.checksum += b->GetPosition().x + b->GetPosition().y;
  }
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

struct Series {
  std::vector<double> ratios, engineMs, rawMs;
};

void RunPair(const char* label, const std::string& sceneFile, double frameSeconds, int r,
             Series& out) {
  // Alternate which side goes first, so warm caches favour neither.
  Timing e, w;
  if (r % 2 == 0) {
    e = RunEngine(sceneFile, frameSeconds);
    w = RunRaw();
  } else {
    w = RunRaw();
    e = RunEngine(sceneFile, frameSeconds);
  }
  out.engineMs.push_back(e.totalMs);
  out.rawMs.push_back(w.totalMs);
  out.ratios.push_back(e.totalMs / w.totalMs);
  std::printf("%s run %d: engine %.1f ms", label, r + 1, e.totalMs);
  if (e.box2dMs > 0) std::printf(" (Box2D step %.1f)", e.box2dMs);
  std::printf(", raw %.1f ms, ratio %.3f; steps %d/%d; awake %d/%d; checksum %.3f/%.3f\n",
              w.totalMs, e.totalMs / w.totalMs, e.steps, w.steps, e.awake, w.awake, e.checksum,
              w.checksum);
}

int main(int argc, char** argv) {
  int runs = 9;
  if (argc > 1) runs = std::max(1, std::atoi(argv[1]));
  std::string sceneFile = (std::filesystem::temp_directory_path() /
                           ("ricoshot-bench-physics-" + std::to_string(::getpid()) + ".json"))
                              .string();
  std::ofstream(sceneFile) << SceneJson().dump();
  std::printf("world: %d bodies (%d loose, %d figures x 13 parts), %d steps of %.3f s\n",
              kLoose + kFigures * 13, kLoose, kFigures, kSteps, kStep);
  Series perStep, game;
  for (int r = 0; r < runs; ++r) {
    RunPair("one frame per step:", sceneFile, 0, r, perStep);
    RunPair("60 frames a second:", sceneFile, 1.0 / 60.0, r, game);
  }
  std::filesystem::remove(sceneFile);
  std::printf("median, one frame per step: engine %.1f ms, raw %.1f ms, ratio %.2f\n",
              Median(perStep.engineMs), Median(perStep.rawMs), Median(perStep.ratios));
  std::printf("median, 60 frames a second: engine %.1f ms, raw %.1f ms, ratio %.2f\n",
              Median(game.engineMs), Median(game.rawMs), Median(game.ratios));
  std::printf("engine/raw ratio: %.2f\n", Median(game.ratios));
  return 0;
}
