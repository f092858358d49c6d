// Headless play of a scene full of the scenery's weapons (bench/game/weapons_scene.json:
// a cannon lobbing missiles at crates, a figure cannon, a bomb hatch, a scenery gun, a
// hanging enemy and hint lines) for 20 s of game time: frames per wall second, how many
// times faster than real time, and the process's peak memory, beside the levels' own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "game/game_app.hpp"

namespace {

void BM_PlayWeaponsScene(benchmark::State& state) {
  const std::string scene = (std::filesystem::path(__FILE__).parent_path() / "weapons_scene.json").string();
  const std::string data = (std::filesystem::temp_directory_path() / "ricoshot-bench-weapons").string();
  constexpr long long kFrames = 1200;
  double wall = 0;
  long long frames = 0;
  for (auto _ : state) {
    std::vector<std::string> args = {"ricoshot", "--headless", "--scene", scene, "--frames",
                                     std::to_string(kFrames), "--data-dir", data};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = engine::RunApp(static_cast<int>(argv.size()), argv.data(), game::MakeAppConfig());
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (rc != 0) {
      state.SkipWithError("the scene run failed");
      return;
    }
    frames += kFrames;
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["frames/s"] = frames / wall;
  state.counters["x realtime"] = frames / 60.0 / wall;
  state.counters["peak MB"] = ru.ru_maxrss / 1024.0;
}
BENCHMARK(BM_PlayWeaponsScene)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
