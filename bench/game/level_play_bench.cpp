// Headless play of a whole level with its solution, as the level test plays it: frames
// simulated per second of the main thread's CPU time (from the first frame on; the same
// with start-up and loading as well), how many times faster than real time that is, and the level's own peak memory (each play runs in a process of its own,
// so a level's figure is not the largest of the ones before it). Beside the frame, the
// bare physics of the same play: the time Box2D itself spent in its world steps, so that
// "engine/physics" is the cost of a frame over the physics it drives. Every play gets a
// data folder of its own, removed afterwards. The last line is the largest ratio.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/app.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/game_app.hpp"
#include "bench/support/thread_clock.hpp"

using bench::ThreadSeconds;

namespace {

std::string SolutionFile(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "level%02d.json", level);
  return (std::filesystem::path(RICOSHOT_ASSETS_DIR) / "levels" / "solutions" / name).string();
}

// Adds up what Box2D reports for each of its world steps (its own clock, in ms).
class PhysicsClock : public engine::System {
 public:
  // The frames' own time starts with the first frame (loading the level comes before).
  void FrameBegin() override {
    if (firstFrame < 0) firstFrame = ThreadSeconds();
  }
  void PhysicsStep(float) override {
    if (auto* w = runtime().FindSystem<engine::PhysicsWorld>()) seconds += w->b2world().GetProfile().step / 1000.0;
  }
  int Order() const override { return 1 << 20; }  // after the world's own step
  double seconds = 0;
  double firstFrame = -1;
};

struct PlayResult {
  long long frames = -1;
  double cpu = 0, frameCpu = 0, physics = 0;
  double peakMB = 0;
};

// One play in this process; frames -1 when it failed.
PlayResult PlayHere(int level, const std::string& solution, const std::string& dataDir) {
  std::string levelArg = std::to_string(level);
  std::vector<std::string> args = {"ricoshot", "--headless", "--level", levelArg, "--solution", solution,
                                   "--data-dir", dataDir};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  engine::AppConfig config = game::MakeAppConfig();
  PlayResult out;
  PhysicsClock* clock = nullptr;
  auto onStart = config.onStart;
  config.onStart = [&clock, onStart](engine::Runtime& rt, engine::AppOptions& opt) -> std::optional<int> {
    clock = &rt.AddSystem<PhysicsClock>();
    return onStart ? onStart(rt, opt) : std::nullopt;
  };
  auto onExit = config.onExit;
  config.onExit = [&out, &clock, onExit](engine::Runtime& rt) {
    out.frames = engine::Time::frameCount();
    if (clock) {
      out.physics = clock->seconds;
      if (clock->firstFrame >= 0) out.frameCpu = ThreadSeconds() - clock->firstFrame;
    }
    return onExit ? onExit(rt) : 0;
  };
  const int null = open("/dev/null", O_WRONLY);  // the outcome line would break the table
  dup2(null, 1);
  double t0 = ThreadSeconds();
  const int rc = engine::RunApp(static_cast<int>(argv.size()), argv.data(), config);
  out.cpu = ThreadSeconds() - t0;
  if (rc != 0) out.frames = -1;
  return out;
}

// This process's peak resident memory so far (VmHWM), in MiB; 0 when unknown.
double PeakMB() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
  std::fclose(f);
  return kb / 1024.0;
}

// One play in a child process, with that process's own peak memory.
PlayResult PlayInChild(int level, const std::string& solution) {
  char pattern[] = "/tmp/ricoshot-bench-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (!dir) return {};
  std::string dataDir = dir;
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    PlayResult r = PlayHere(level, solution, dataDir);
    r.peakMB = PeakMB();
    (void)!write(fds[1], &r, sizeof r);
    _exit(0);
  }
  close(fds[1]);
  PlayResult r;
  if (read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r.frames = -1;
  close(fds[0]);
  int status = 0;
  rusage ru{};
  if (pid < 0 || wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status)) r.frames = -1;
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  return r;
}

double g_worstRatio = 0;

void BM_PlayLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const std::string solution = SolutionFile(level);
  if (!std::filesystem::exists(solution)) {
    state.SkipWithError(("no solution file " + solution).c_str());
    return;
  }
  long long frames = 0;
  double cpu = 0, frameCpu = 0, physics = 0, peak = 0;
  for (auto _ : state) {
    PlayResult r = PlayInChild(level, solution);
    if (r.frames < 0) {
      state.SkipWithError("the level run failed");
      return;
    }
    frames += r.frames;
    cpu += r.cpu;
    frameCpu += r.frameCpu;
    physics += r.physics;
    peak = std::max(peak, r.peakMB);
  }
  if (frameCpu <= 0) {
    state.SkipWithError("no frame was timed");
    return;
  }
  state.counters["frames/s"] = frames / frameCpu;
  state.counters["x realtime"] = frames / 60.0 / frameCpu;
  state.counters["with start-up x realtime"] = frames / 60.0 / cpu;
  state.counters["peak MB"] = peak;
  state.counters["physics share"] = physics / frameCpu;
  double ratio = physics > 0 ? frameCpu / physics : 0;
  state.counters["engine/physics"] = ratio;
  g_worstRatio = std::max(g_worstRatio, ratio);
}
// Every level of the shipped catalogue, however many it holds.
int CatalogueLevels() {
  std::ifstream in(std::string(RICOSHOT_ASSETS_DIR) + "/levels/catalogue.json");
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object() || !j["levels"].is_array()) return 0;
  return static_cast<int>(j["levels"].size());
}

}  // namespace

int main(int argc, char** argv) {
  const int levels = CatalogueLevels();
  if (levels < 1) {
    std::fprintf(stderr, "bench_game: no levels in %s/levels/catalogue.json\n", RICOSHOT_ASSETS_DIR);
    return 1;
  }
  benchmark::RegisterBenchmark("BM_PlayLevel", BM_PlayLevel)
      ->DenseRange(1, levels)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("largest play/bare-physics ratio over the levels: %.2f\n", g_worstRatio);
  return 0;
}
