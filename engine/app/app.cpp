#include "engine/app/app.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_dump.hpp"
#include "engine/storage/settings_store.hpp"

namespace engine {

namespace {
BackendFactory& Factory() {
  static BackendFactory f;
  return f;
}
bool g_quit = false;
int g_quitCode = 0;

// From the window's close to the end of the process, at most.
[[maybe_unused]] constexpr double kExitAfterClose = 0.2;  // unused in a page

// Ends the process once `seconds` have passed and everything worth keeping is saved,
// if it has not ended by itself by then.
class ExitDeadline {
 public:
  static std::shared_ptr<ExitDeadline> Start(double seconds) {
    auto d = std::make_shared<ExitDeadline>();
    std::thread([d, seconds] {
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      // Never before the settings are on disk, however long that takes.
      while (!d->saved_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      std::fflush(nullptr);
      std::_Exit(d->code_.load());
    }).detach();
    return d;
  }
  void Saved(int code) {
    code_ = code;
    saved_ = true;
  }

 private:
  std::atomic<bool> saved_{false};
  std::atomic<int> code_{0};
};

void PrintHelp(const AppConfig& config) {
  std::printf(
      "Usage: ricoshot [options]\n"
      "  --help               show this help and exit\n"
      "  --version            show the version and exit\n"
      "  --headless           no window, no audio device; fixed frame time\n"
      "  --dt SECONDS         headless frame time (default 1/60)\n"
      "  --frames N           run N frames, then exit\n"
      "  --scene NAME|PATH    first scene (a build-list name or a .json file)\n"
      "  --data-dir DIR       folder for stored settings (default $XDG_DATA_HOME/ricoshot\n"
      "                       or ~/.local/share/ricoshot)\n"
      "  --dump FILE          on exit, write the clock and every object as JSON\n"
      "  --screenshot FILE    on exit, draw the last frame offscreen and save a PNG\n"
      "  --seed N             seed of the shared random generator\n"
      "  --size WxH           window size\n"
      "  --verbose            log informational lines too\n");
  for (const auto& e : config.extraOptions) {
    std::string left = e.name + (e.valueName.empty() ? "" : " " + e.valueName);
    std::printf("  %-20s %s\n", left.c_str(), e.help.c_str());
  }
}

bool ParseNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == 0 && !s.empty();
}

// One run of the app: what its frames use, from the first scene to the exit step.
struct Run {
  Run(AppOptions o, const AppConfig& c) : opt(std::move(o)), config(c) {}
  AppOptions opt;
  AppConfig config;
  Runtime rt;
  std::unique_ptr<Backend> backend;
  std::chrono::steady_clock::time_point start;
  double last = 0;
  long long frame = 0;

  double Now() const;
  // One frame; false when the run is over.
  bool Step();
  // The exit step, the screenshot and dump, the last save; the exit code.
  int Finish();
};

}  // namespace

void SetBackendFactory(BackendFactory f) { Factory() = std::move(f); }

void RequestQuit(int exitCode) {
  g_quit = true;
  g_quitCode = exitCode;
}

int RunApp(int argc, char** argv, const AppConfig& config) {
  AppOptions opt;
  g_quit = false;
  g_quitCode = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "ricoshot: %s needs a value (see --help)\n", a.c_str());
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      PrintHelp(config);
      return 0;
    } else if (a == "--version") {
      std::printf("ricoshot %s\n", RICOSHOT_VERSION);
      return 0;
    } else if (a == "--headless") {
      opt.headless = true;
    } else if (a == "--verbose") {
      opt.verbose = true;
    } else if (a == "--dt") {
      double d;
      if (!value(v)) return 2;
      if (!ParseNumber(v, d) || d <= 0 || d > 1) {
        std::fprintf(stderr, "ricoshot: --dt expects seconds between 0 and 1, got %s\n", v.c_str());
        return 2;
      }
      opt.dt = d;
    } else if (a == "--frames") {
      double d;
      if (!value(v)) return 2;
      if (!ParseNumber(v, d) || d < 0 || d != static_cast<long long>(d)) {
        std::fprintf(stderr, "ricoshot: --frames expects a whole number, got %s\n", v.c_str());
        return 2;
      }
      opt.frames = static_cast<long long>(d);
    } else if (a == "--seed") {
      double d;
      if (!value(v)) return 2;
      if (!ParseNumber(v, d) || d < 0 || d > 4294967295.0) {
        std::fprintf(stderr, "ricoshot: --seed expects a number 0-4294967295, got %s\n", v.c_str());
        return 2;
      }
      opt.seed = static_cast<unsigned>(d);
      opt.seedGiven = true;
    } else if (a == "--size") {
      if (!value(v)) return 2;
      if (std::sscanf(v.c_str(), "%dx%d", &opt.width, &opt.height) != 2 || opt.width < 64 || opt.height < 64) {
        std::fprintf(stderr, "ricoshot: --size expects WxH, got %s\n", v.c_str());
        return 2;
      }
      opt.sizeGiven = true;
    } else if (a == "--scene") {
      if (!value(opt.scene)) return 2;
    } else if (a == "--data-dir") {
      if (!value(opt.dataDir)) return 2;
    } else if (a == "--dump") {
      if (!value(opt.dumpFile)) return 2;
    } else if (a == "--screenshot") {
      if (!value(opt.screenshotFile)) return 2;
    } else {
      bool handled = false;
      for (const auto& e : config.extraOptions) {
        if (e.name != a) continue;
        handled = true;
        if (!e.valueName.empty() && !value(v)) return 2;
        if (e.impliesHeadless) opt.headless = true;
        if (!e.handle(e.valueName.empty() ? std::string() : v)) {
          std::fprintf(stderr, "ricoshot: bad value for %s: %s\n", a.c_str(), v.c_str());
          return 2;
        }
      }
      if (!handled) {
        std::fprintf(stderr, "ricoshot: unknown option %s (see --help)\n", a.c_str());
        return 2;
      }
    }
  }
  SetLogVerbose(opt.verbose);
  opt.title = config.title;

  // The run lives on the heap: in a page the frames go on after RunApp has returned
  // to the browser, and Emscripten's exception support may hand RunApp's stack to
  // later calls.
  auto owned = std::make_unique<Run>(std::move(opt), config);
  Run& run = *owned;
  Runtime& rt = run.rt;
  rt.SetHeadless(run.opt.headless);
  // Every service exists before anything can ask for one, in one order every run.
  rt.StartServices();
  std::filesystem::path dataDir = run.opt.dataDir;
  if (dataDir.empty() && config.dataDir) dataDir = config.dataDir(run.opt);
  rt.settings().Open(dataDir.empty() ? SettingsStore::DefaultDataDir() : dataDir);
  uint32_t seed = run.opt.seedGiven ? run.opt.seed
                  : run.opt.headless
                      ? 0x5EEDu
                      : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  rt.random().Seed(seed);

  if (Factory()) run.backend = Factory()(run.opt);
  if (run.backend && !run.backend->Init(rt, run.opt)) {
    if (!run.opt.headless) {
      LogError("could not open the window; run with --headless for a run without one");
      return 1;
    }
    run.backend.reset();
  }
  if (config.onStart) {
    if (std::optional<int> code = config.onStart(rt, run.opt)) {
      rt.settings().Flush();
      if (run.backend) run.backend->Shutdown(rt);
      return *code;
    }
  }

  std::string first = run.opt.scene.empty() ? config.defaultScene : run.opt.scene;
  if (first.empty()) {
    LogError("no first scene given (use --scene)");
    return 2;
  }
  if (auto err = rt.LoadSceneNow(first)) {
    LogError(*err);
    return 2;
  }

  run.start = std::chrono::steady_clock::now();
  run.last = run.Now();
#ifdef __EMSCRIPTEN__
  // The browser calls each frame, at its display's rate; the run is never freed.
  emscripten_set_main_loop_arg(
      [](void* arg) {
        auto* r = static_cast<Run*>(arg);
        if (r->Step()) return;
        emscripten_cancel_main_loop();
        r->Finish();
      },
      owned.release(), 0, 1);
  return 0;  // never reached: the call above hands the page to the frames
#else
  while (run.Step()) {
  }
  return run.Finish();
#endif
}

double Run::Now() const {
  return backend ? backend->Now()
                 : std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Run::Step() {
  if (opt.frames >= 0 && frame >= opt.frames) return false;
  ++frame;
  if (backend && !backend->PumpEvents(rt)) return false;
  double frameTime = opt.dt;
  if (!opt.headless) {
    double t = Now();
    frameTime = t - last;
    last = t;
  }
  rt.Frame(frameTime);
  if (config.afterFrame && !config.afterFrame(rt)) return false;
  if (g_quit) return false;
  if (backend && !opt.headless) backend->EndFrame(rt);
  return true;
}

int Run::Finish() {
  int code = g_quitCode;
  // A closed window ends the process at once for the player: what must be kept is kept
  // first (the exit step, the stored settings), and a teardown that dawdles after that
  // (an audio server draining, a name lookup the network never answers) is cut short.
  // A page has no process to end, nor threads to end it with.
  std::shared_ptr<ExitDeadline> deadline;
#ifndef __EMSCRIPTEN__
  if (backend && !opt.headless) deadline = ExitDeadline::Start(kExitAfterClose);
#endif
  // The game's exit step may report a failure of its own; it never hides one.
  if (config.onExit) {
    if (int c = config.onExit(rt); c != 0) code = c;
  }
  if (!opt.screenshotFile.empty()) {
    if (!backend || !backend->SaveScreenshot(rt, opt.screenshotFile)) {
      LogError("could not save a screenshot to " + opt.screenshotFile);
      if (code == 0) code = 1;
    }
  }
  if (!opt.dumpFile.empty()) {
    std::ofstream out(opt.dumpFile);
    out << DumpWorld(rt).dump(2) << "\n";
    if (!out) {
      LogError("could not write " + opt.dumpFile);
      if (code == 0) code = 1;
    }
  }
  rt.settings().Flush();
  if (backend) backend->Shutdown(rt);
  if (deadline) deadline->Saved(code);
  return code;
}

}  // namespace engine
