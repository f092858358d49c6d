/*
 * Lifecycle hooks, Ping, Say and the Tick sequence append labelled strings to one shared log, so a
 * test can check the order and number of engine calls by comparing plain strings. Recorder also
 * carries object and component references, while Tunables only holds data of many field kinds and
 * logs nothing. The Describe functions bind members to the names that scene files and calls by
 * name use, so changing a string there breaks the test data.
 */
#pragma once
// Test behaviours that write what the engine calls into one shared log.

#include <string>
#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/core/runtime.hpp"

namespace coretest {

// The log is a function static and outlives each test's runtime, so a fixture must clear it before
// counting events.
std::vector<std::string>& Events();

// Logs each lifecycle call as "<label>.<hook>".
class Recorder : public engine::Behaviour {
  RICO_COMPONENT(Recorder, engine::Behaviour)
 public:
  std::string label = "r";
  bool logFrames = false;  // OnUpdate / OnStep / OnLateUpdate too
  int pings = 0;
  std::string lastArg;
  engine::Ref<engine::Object> other;
  engine::Ref<Recorder> peer;

  void OnCreate() override { Log("create"); }
  void OnEnable() override { Log("enable"); }
  void OnStart() override { Log("start"); }
  void OnUpdate() override {
    if (logFrames) Log("update");
  }
  void OnStep() override {
    if (logFrames) Log("step");
  }
  void OnLateUpdate() override {
    if (logFrames) Log("late");
  }
  void OnDisable() override { Log("disable"); }
  void OnDestroy() override { Log("destroy"); }
  void OnPause(bool p) override { Log(p ? "pause" : "resume"); }

  void Ping() {
    ++pings;
    Log("ping");
  }
  void Say(std::string s) {
    lastArg = s;
    Log("say:" + s);
  }
  // Changes pings without logging, unlike Ping, so a test must read the counter to see it.
  void Add(int n) { pings += n; }
  engine::Sequence Tick();

  // pings and lastArg are left out: tests read them from the C++ object, and a scene file that
  // named them would be rejected as having an unknown field.
  static void Describe(engine::TypeBuilder<Recorder>& t) {
    t.Field("label", &Recorder::label)
        .Field("logFrames", &Recorder::logFrames)
        .Field("other", &Recorder::other)
        .Field("peer", &Recorder::peer)
        .Op("Ping", &Recorder::Ping)
        .Op("Say", &Recorder::Say)
        .Op("Add", &Recorder::Add)
        .Op("Tick", &Recorder::Tick);
  }

 private:
  void Log(const std::string& what) { Events().push_back(label + "." + what); }
};

// A field-rich component for scene-file and dump tests.
struct Waypoint {
  engine::Vec2 at;
  float wait = 0;
  static void Describe(engine::RecordBuilder<Waypoint>& b) {
    b.Field("at", &Waypoint::at).Field("wait", &Waypoint::wait);
  }
};

class Tunables : public engine::Behaviour {
  RICO_COMPONENT(Tunables, engine::Behaviour)
 public:
  int count = 1;
  float speed = 2.5f;
  bool on = true;
  std::string text = "hi";
  engine::Vec3 offset{};
  engine::Color tint{};
  std::vector<Waypoint> path;
  engine::Template spawn;
  engine::ActionList actions;
  static void Describe(engine::TypeBuilder<Tunables>& t) {
    t.Field("count", &Tunables::count)
        .Field("speed", &Tunables::speed)
        .Field("on", &Tunables::on)
        .Field("text", &Tunables::text)
        .Field("offset", &Tunables::offset)
        .Field("tint", &Tunables::tint)
        .Field("path", &Tunables::path)
        .Field("spawn", &Tunables::spawn)
        .Field("actions", &Tunables::actions);
  }
};

}  // namespace coretest
