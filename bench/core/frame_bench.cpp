// One frame of a scene with 1,000 objects carrying 3 behaviours each: per-frame work,
// per-step work and a few running sequences. Later work is measured against it.
#include <benchmark/benchmark.h>

#include "engine/core/reflect.hpp"
#include "engine/core/runtime.hpp"

namespace {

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

void BM_Frame1000Objects(benchmark::State& state) {
  engine::Runtime rt;
  engine::Time::SetFixedDeltaTime(0.01f);
  for (int i = 0; i < 1000; ++i) {
    engine::Object* o = rt.CreateObject("obj" + std::to_string(i));
    o->transform().SetPosition({static_cast<float>(i % 40), static_cast<float>(i / 40), 0});
    o->AddComponent<Spinner>();
    o->AddComponent<Drifter>();
    o->AddComponent<Blinker>()->sequenced = (i % 20 == 0);  // 50 running sequences
  }
  rt.Frame(1.0 / 60.0);
  for (auto _ : state) rt.Frame(1.0 / 60.0);
  state.counters["objects"] = 1000;
}
BENCHMARK(BM_Frame1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
