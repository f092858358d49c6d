#include "game/game_app.hpp"

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/storage/settings_store.hpp"
#include "game/base/game_manager.hpp"
#include "game/level/solution_runner.hpp"
#include "game/progress/player_data.hpp"

namespace game {

namespace {

struct LaunchOptions {
  int level = 0;  // one-based; 0 = not asked
  std::string solution;
  bool checkLevels = false;
  std::filesystem::path tempDataDir;
};

LaunchOptions& Launch() {
  static LaunchOptions o;
  return o;
}

constexpr const char* kCatalogue = "levels/catalogue";

std::optional<int> StartSolutionRun(engine::Runtime& rt, engine::AppOptions& opt) {
  LaunchOptions& l = Launch();
  Solution solution;
  if (!l.solution.empty()) {
    std::string err;
    if (!Solution::Load(l.solution, solution, &err)) {
      engine::LogError(err);
      return 2;
    }
  }
  std::string err;
  auto catalogue = LevelsData::Load(kCatalogue, &err);
  if (!catalogue) {
    engine::LogError(err);
    return 2;
  }
  if (l.level < 1 || l.level > static_cast<int>(catalogue->levels.size())) {
    engine::LogError("--level " + std::to_string(l.level) + ": the catalogue has levels 1 to " +
                     std::to_string(catalogue->levels.size()));
    return 2;
  }
  // Content that does not build would leave an empty level that never ends.
  int enemies = 0;
  if (auto why = TryLevelContent(catalogue->levels[static_cast<size_t>(l.level - 1)], enemies)) {
    engine::LogError("--level " + std::to_string(l.level) + ": the level has no content: " + *why);
    return 2;
  }
  // The singletons the level scene reads, made before it loads (scene copies of them
  // remove themselves).
  auto* gm = rt.CreateObject("GameManager")->AddComponent<GameManager>();
  gm->levelsData = catalogue;
  auto* pd = rt.CreateObject("PlayerData")->AddComponent<PlayerData>();
  pd->StartUp();
  pd->curLevel = l.level - 1;
  auto* runnerObject = rt.CreateObject("SolutionRunner");
  rt.DontDestroyOnLoad(runnerObject);
  auto* runner = runnerObject->AddComponent<SolutionRunner>();
  runner->level = l.level;
  runner->solution = solution;
  // Long enough for the result panel's slide and the reveal of three stars.
  if (!opt.screenshotFile.empty()) runner->holdAfterResult = 1.8f;
  if (opt.scene.empty()) opt.scene = "LevelScene";
  return std::nullopt;
}

}  // namespace

engine::AppConfig MakeAppConfig() {
  // A fresh start: nothing of an earlier run's command line carries over.
  Launch() = LaunchOptions{};
  engine::AppConfig config;
  config.title = "Ricoshot";
  // The consent screen opens the game and goes on to the menu by itself.
  config.defaultScene = "Consent";
  config.extraOptions = {
      {"--level", "N",
       "play level N (1-based) in the level scene, on a fresh record (with --data-dir: on "
       "that folder's record, which the run saves to)",
       [](const std::string& v) {
         char* end = nullptr;
         long n = std::strtol(v.c_str(), &end, 10);
         if (!end || *end || n < 1 || n > 100000) return false;
         Launch().level = static_cast<int>(n);
         return true;
       }},
      {"--solution", "FILE", "with --level: play the shots of a solution file and print the outcome",
       [](const std::string& v) {
         Launch().solution = v;
         return !v.empty();
       }},
      {"--check-levels", "", "check every level of the catalogue and report malformed content",
       [](const std::string&) {
         Launch().checkLevels = true;
         return true;
       },
       true},
  };
  // --level plays on a fresh record, so the player's own progress is never touched (a
  // --data-dir given on purpose is played on, and saved to, as it is).
  config.dataDir = [](const engine::AppOptions&) -> std::filesystem::path {
    LaunchOptions& l = Launch();
    if (l.level == 0) return {};
    char pattern[] = "/tmp/ricoshot-run-XXXXXX";
    char* dir = mkdtemp(pattern);
    if (!dir) {
      engine::LogError(std::string("--level: cannot make a folder for a fresh record: ") +
                       std::strerror(errno));
      return {};
    }
    l.tempDataDir = dir;
    // Removed when the process ends, after the app's last save into it.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Launch().tempDataDir, ec);
    });
    return l.tempDataDir;
  };
  config.onStart = [](engine::Runtime& rt, engine::AppOptions& opt) -> std::optional<int> {
    LaunchOptions& l = Launch();
    if (l.checkLevels) {
      auto problems = CheckLevels(kCatalogue);
      for (const auto& p : problems) std::printf("%s\n", p.c_str());
      std::printf("%s\n", problems.empty() ? "all levels are sound" : "levels with problems found");
      return problems.empty() ? 0 : 1;
    }
    if (!l.solution.empty() && l.level == 0) {
      engine::LogError("--solution needs --level N");
      return 2;
    }
    if (l.level > 0) return StartSolutionRun(rt, opt);
    return std::nullopt;
  };
  return config;
}

}  // namespace game
