#pragma once
// The executable's shell: command line, the main loop, windowed or headless running,
// and the --dump output. The game passes its defaults and extra options in.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Runtime;

struct AppOptions {
  bool headless = false;
  double dt = 1.0 / 60.0;       // headless fixed frame time
  long long frames = -1;        // stop after this many frames (-1: run on)
  std::string scene;            // first scene; the game's default when empty
  std::string dataDir;          // stored settings folder override
  std::string dumpFile;
  std::string screenshotFile;
  unsigned seed = 0;
  bool seedGiven = false;
  bool verbose = false;
  int width = 1280, height = 720;
  bool sizeGiven = false;       // --size was on the command line
  std::string title = "Ricoshot";  // the window's title (AppConfig::title)
};

// The window, the clock and presenting, provided by the presentation layer. Without
// one, the app runs headless.
class Backend {
 public:
  virtual ~Backend() = default;
  // False (with a log line) when the window or audio could not be opened.
  virtual bool Init(Runtime& rt, const AppOptions& opt) = 0;
  // Reads OS events into the input layer; false when the user closed the window.
  virtual bool PumpEvents(Runtime& rt) = 0;
  // Real seconds since some fixed point.
  virtual double Now() = 0;
  // Waits as needed to hold the target frame rate.
  virtual void EndFrame(Runtime& rt) = 0;
  // Draws the last frame offscreen and writes a PNG; false on failure.
  virtual bool SaveScreenshot(Runtime& rt, const std::string& file) { return false; }
  virtual void Shutdown(Runtime& rt) {}
};

using BackendFactory = std::function<std::unique_ptr<Backend>(const AppOptions&)>;
// Set by the presentation layer at start-up (a static registrar).
void SetBackendFactory(BackendFactory f);

struct ExtraOption {
  std::string name;  // "--level"
  std::string valueName;  // "N", or empty for a flag
  std::string help;
  std::function<bool(const std::string& value)> handle;  // false: bad value
  bool impliesHeadless = false;  // a tool-like option that needs no window
};

struct AppConfig {
  std::string title = "Ricoshot";
  std::string defaultScene;
  std::vector<ExtraOption> extraOptions;
  // Runs after the runtime exists and before the first scene loads; it may change the
  // options (the first scene). An exit code ends the run there (a tool-like option).
  std::function<std::optional<int>(Runtime&, AppOptions&)> onStart;
  // The folder for saved data when no --data-dir is given; an empty result (or no
  // function) means the user's own data folder. Asked once, before anything is read.
  std::function<std::filesystem::path(const AppOptions&)> dataDir;
  // Runs after every frame; return false to stop the loop.
  std::function<bool(Runtime&)> afterFrame;
  // Runs once after the loop, before the dump; a non-zero result becomes the exit code.
  std::function<int(Runtime&)> onExit;
};

// Asks the main loop to end after the current frame.
void RequestQuit(int exitCode = 0);

int RunApp(int argc, char** argv, const AppConfig& config);

}  // namespace engine
