// One frame of a scene with 1,000 objects carrying 3 behaviours each (per-frame work,
// per-step work, a few running sequences) against a plain loop doing the same work on
// an array of the same records with the same math: what the engine's frame costs over
// the work itself. The two run interleaved, a frame each in alternating order, timed by
// this thread's CPU time; the last line printed is the ratio of the medians (goal: at
// most 1.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/core/runtime.hpp"
#include "bench/support/thread_clock.hpp"

using bench::Median;
using bench::ThreadSeconds;

namespace {

constexpr int kObjects = 1000;
constexpr double kFrame = 1.0 / 60.0;
constexpr float kStep = 0.01f;

class Spinner : public engine::Behaviour {
  RICO_COMPONENT(Spinner, engine::Behaviour)
 public:
  float speed = 90;
  void OnUpdate() override { transform().Rotate({0, 0, speed * engine::Time::deltaTime()}); }
};

class Drifter : public engine::Behaviour {
  RICO_COMPONENT(Drifter, engine::Behaviour)
 public:
  engine::Vec3 velocity{0.5f, 0.1f, 0};
  void OnStep() override {
    auto p = transform().position();
    transform().SetPosition(p + velocity * engine::Time::fixedDeltaTime());
  }
};

class Blinker : public engine::Behaviour {
  RICO_COMPONENT(Blinker, engine::Behaviour)
 public:
  int count = 0;
  bool sequenced = false;
  void OnStart() override {
    if (sequenced) StartSequence("blink", Blink());
  }
  void OnUpdate() override { ++count; }
  engine::Sequence Blink() {
    for (;;) {
      co_await engine::WaitSeconds{0.1f};
      ++count;
    }
  }
};

// The same work without the engine: records in an array, the steps the frame owes, the
// turn and the drift with the engine's own vector and quaternion math, a timer per
// sequence.
struct Plain {
  struct Record {
    engine::Vec3 position;
    engine::Quat rotation;
    float speed = 90;
    engine::Vec3 velocity{0.5f, 0.1f, 0};
    int count = 0;
    bool sequenced = false;
    float waited = 0;
  };
  std::vector<Record> records;
  double accumulator = 0;
  void Frame() {
    accumulator += kFrame;
    while (accumulator + 1e-7 >= kStep) {
      accumulator -= kStep;
      for (Record& r : records) r.position = r.position + r.velocity * kStep;
    }
    const float dt = static_cast<float>(kFrame);
    for (Record& r : records) {
      r.rotation = (r.rotation * engine::Quat::Euler({0, 0, r.speed * dt})).Normalized();
      ++r.count;
    }
    for (Record& r : records) {
      if (!r.sequenced) continue;
      r.waited += dt;
      if (r.waited >= 0.1f) {
        r.waited -= 0.1f;
        ++r.count;
      }
    }
  }
};

double g_ratio = 0;

void BM_Frame1000ObjectsAgainstPlainLoop(benchmark::State& state) {
  engine::Runtime rt;
  engine::Time::SetFixedDeltaTime(kStep);
  Plain plain;
  for (int i = 0; i < kObjects; ++i) {
    engine::Object* o = rt.CreateObject("obj" + std::to_string(i));
    engine::Vec3 at{static_cast<float>(i % 40), static_cast<float>(i / 40), 0};
    o->transform().SetPosition(at);
    o->AddComponent<Spinner>();
    o->AddComponent<Drifter>();
    bool sequenced = i % 20 == 0;  // 50 running sequences
    o->AddComponent<Blinker>()->sequenced = sequenced;
    plain.records.push_back({at, {}, 90, {0.5f, 0.1f, 0}, 0, sequenced, 0});
  }
  rt.Frame(kFrame);
  plain.Frame();
  std::vector<double> engineTimes, plainTimes;
  bool engineFirst = true;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      bool isEngine = (k == 0) == engineFirst;
      double t0 = ThreadSeconds();
      if (isEngine) rt.Frame(kFrame);
      else plain.Frame();
      (isEngine ? engineTimes : plainTimes).push_back(ThreadSeconds() - t0);
    }
    engineFirst = !engineFirst;
  }
  benchmark::DoNotOptimize(plain.records.data());
  double e = Median(engineTimes), p = Median(plainTimes);
  state.counters["engine_us"] = e * 1e6;
  state.counters["plain_us"] = p * 1e6;
  state.counters["objects"] = kObjects;
  g_ratio = p > 0 ? e / p : 0;
}
BENCHMARK(BM_Frame1000ObjectsAgainstPlainLoop)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_ratio <= 0) {
    std::printf("engine/plain-loop ratio: n/a\n");
    return 1;
  }
  std::printf("engine/plain-loop ratio (median frame, main-thread CPU): %.2f\n", g_ratio);
  return 0;
}
