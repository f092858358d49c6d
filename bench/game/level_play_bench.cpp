// Headless play of a whole level with its solution, as the level test plays it: frames
// simulated per second of wall time, how many times faster than real time that is, and
// the process's peak memory. One benchmark per catalogue level that has a solution.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "game/game_app.hpp"

namespace {

std::string SolutionFile(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "level%02d.json", level);
  return (std::filesystem::path(RICOSHOT_ASSETS_DIR) / "levels" / "solutions" / name).string();
}

// One play; the number of frames it ran, or -1 when it failed.
long long PlayOnce(int level, const std::string& solution) {
  std::string levelArg = std::to_string(level);
  std::vector<std::string> args = {"ricoshot", "--headless", "--level", levelArg, "--solution",
                                   solution};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  engine::AppConfig config = game::MakeAppConfig();
  long long frames = -1;
  auto onExit = config.onExit;
  config.onExit = [&frames, onExit](engine::Runtime& rt) {
    frames = engine::Time::frameCount();
    return onExit ? onExit(rt) : 0;
  };
  // The outcome line goes to stdout; the benchmark's own table should stay readable.
  std::fflush(stdout);
  const int saved = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  const int rc = engine::RunApp(static_cast<int>(argv.size()), argv.data(), config);
  std::fflush(stdout);
  dup2(saved, 1);
  close(null);
  close(saved);
  return rc == 0 ? frames : -1;
}

void BM_PlayLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const std::string solution = SolutionFile(level);
  if (!std::filesystem::exists(solution)) {
    state.SkipWithError(("no solution file " + solution).c_str());
    return;
  }
  long long frames = 0;
  double wall = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const long long f = PlayOnce(level, solution);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (f < 0) {
      state.SkipWithError("the level run failed");
      return;
    }
    frames += f;
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["frames/s"] = frames / wall;
  state.counters["x realtime"] = frames / 60.0 / wall;
  state.counters["peak MB"] = ru.ru_maxrss / 1024.0;
}
BENCHMARK(BM_PlayLevel)->DenseRange(1, 12)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
