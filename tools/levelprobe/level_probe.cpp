// Measures how the catalogue's levels play, through the executable's own level launch
// (the --level/--solution path, headless, fixed frame time), run in this process:
//
//   - random play: every bullet of the level fired at a uniformly random point of the
//     play area (x -8.8..8.8, y -3..4.5), the first 0.3-1 s after the start and each next
//     0.5-1.5 s after the one before; the share of such runs that win;
//   - the level's solution, and the solution with every aim moved 0.1 units in each of
//     eight directions: does it still win with the stars it claims;
//   - every star rating: 3 by the solution, 2 and 1 by the solution after as many wasted
//     shots as the rating needs. A wasted shot goes straight up into the sky; the probe
//     proves it does nothing by firing the wasted shots alone and comparing the level
//     with an untouched run as long (every enemy alive, nothing moved); the untouched
//     run presses on the bullets panel where the other fires, so moving parts are
//     compared at the same moment.
//
//   level_probe [--levels 1,4,10] [--trials 200] [--seed 1] [--jobs 6] [--wins] [--check]
//
// --wins lists the random plays that won, as solution files. --check skips random play and exits 1 unless every solution wins, nudged too, and
// every rating can be earned. Runs are independent and seeded per level and trial, so
// the figures do not depend on --jobs.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "game/level/solution_runner.hpp"
#include "game/game_app.hpp"
#include "random_play.hpp"

namespace fs = std::filesystem;

namespace {

using level_play::kMaxX;
using level_play::kMaxY;
using level_play::kMinX;
using level_play::kMinY;
using level_play::OverInterface;
using level_play::SolutionJson;
// Nearly straight up from the shooter's hand, into the sky: the wasted shot.
constexpr float kWasteX = -5.5f, kWasteY = 4.5f;
constexpr float kWasteSpacing = 0.5f;
// On the bullets panel: a press there fires nothing. The untouched run presses here when
// the wasted-shot run fires, so that both runs last as long and moving parts are
// compared at the same moment.
constexpr float kPanelX = -8.3f, kPanelY = 4.4f;
constexpr float kNudge = 0.1f;
// How far a body may end up from where an untouched run leaves it and still count as
// not moved by a wasted shot.
constexpr float kStillTolerance = 0.05f;
// When the places are taken (game seconds from the start): after the wasted shots and
// their bullets are gone, before the shortest run (no shots at all) ends.
constexpr double kPlacesAt = 9.0;
// Bodies a wasted shot must not touch; the shooter's own arm follows the finger.
const char* const kWatchedTags[] = {"Enemy", "NPC", "Obstacle", "Box", "TNT", "Rocket", "Ground"};

struct LevelInfo {
  int regular = 0, gold = 0;
  int total() const { return regular + gold; }
};

struct Outcome {
  bool ok = false;  // the run finished and reported
  bool won = false, lost = false;
  int stars = 0, ammoLeft = 0, enemiesAlive = 0;
  std::map<std::string, std::pair<float, float>> places;  // watched bodies at the end
};

// One headless run of `level` with the given shots, as `ricoshot --headless --level N
// --solution FILE` makes it.
Outcome Play(int level, const game::Solution& solution, const fs::path& work, bool wantPlaces) {
  const fs::path file = work / "shots.json";
  {
    std::ofstream out(file);
    out << SolutionJson(solution) << "\n";
  }
  std::vector<std::string> args = {"level_probe", "--headless", "--level", std::to_string(level),
                                   "--solution", file.string(), "--data-dir", (work / "data").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  Outcome o;
  engine::AppConfig config = game::MakeAppConfig();
  // Places are compared between runs of different lengths, so they are taken at the same
  // game time in every run: movers and what they carry are then where they would be anyway.
  bool placesTaken = false;
  auto takePlaces = [&](engine::Runtime& rt) {
    placesTaken = true;
    for (const char* tag : kWatchedTags)
      for (engine::Object* obj : rt.FindAllWithTag(tag)) {
        const engine::Vec3 p = obj->transform().position();
        o.places[obj->Path()] = {p.x, p.y};
      }
  };
  if (wantPlaces) {
    auto next = config.afterFrame;
    config.afterFrame = [&, next](engine::Runtime& rt) {
      if (!placesTaken && engine::Time::time() >= kPlacesAt) takePlaces(rt);
      return next ? next(rt) : true;
    };
  }
  config.onExit = [&](engine::Runtime& rt) {
    for (game::SolutionRunner* r : rt.FindAll<game::SolutionRunner>(true)) {
      if (!r->finished()) continue;
      auto j = nlohmann::json::parse(r->result(), nullptr, false);
      if (j.is_discarded()) continue;
      o.ok = true;
      o.won = j.value("won", false);
      o.lost = j.value("lost", false);
      o.stars = j.value("stars", 0);
      o.ammoLeft = j.value("ammoLeft", 0);
      o.enemiesAlive = j.value("enemiesAlive", 0);
    }
    if (wantPlaces && !placesTaken) takePlaces(rt);
    return 0;
  };
  const int rc = engine::RunApp(static_cast<int>(argv.size()), argv.data(), config);
  if (rc != 0) o.ok = false;
  return o;
}

// ---- what is measured ----

enum class Kind { Random, Solution, Nudge, Stars, WasteOnly, Untouched, Sweep, SweepNudge };

struct Task {
  int level = 0;
  Kind kind = Kind::Random;
  int index = 0;  // trial, nudge direction or star rating
};

struct TaskResult {
  Task task;
  Outcome outcome;
};

const char* const kNudgeNames[] = {"+x", "-x", "+y", "-y", "+x+y", "+x-y", "-x+y", "-x-y"};
std::vector<std::pair<float, float>> NudgeDirections() {
  const float d = kNudge / std::sqrt(2.0f);
  return {{kNudge, 0}, {-kNudge, 0}, {0, kNudge}, {0, -kNudge}, {d, d}, {d, -d}, {-d, d}, {-d, -d}};
}

// Wasted shots a rating needs before the solution, or -1 when it cannot be had so.
int WasteFor(int stars, const LevelInfo& lv, int solutionShots) {
  const int left = lv.total() - solutionShots;  // bullets the solution leaves
  if (left < 0) return -1;
  int waste = 0;
  if (stars == 3) waste = 0;
  if (stars == 2) waste = std::max(0, left - (lv.regular - 1));
  if (stars == 1) waste = std::max(0, left - 1);
  const int after = left - waste;
  const int rating = after >= lv.regular ? 3 : after >= 2 ? 2 : 1;
  return rating == stars ? waste : -1;
}

game::Solution WithWaste(const game::Solution& s, int waste) {
  game::Solution out;
  out.stars = s.stars;
  for (int i = 0; i < waste; ++i) out.shots.push_back({0.3f + kWasteSpacing * i, {kWasteX, kWasteY}});
  const float shift = waste * kWasteSpacing;
  for (auto shot : s.shots) {
    shot.at += shift;
    out.shots.push_back(shot);
  }
  return out;
}

game::Solution RandomPlay(int level, int trial, unsigned seed, const LevelInfo& lv) {
  return level_play::RandomPlay(level, trial, seed, lv.total());
}

struct Probe {
  std::map<int, LevelInfo> levels;
  std::map<int, game::Solution> solutions;
  unsigned seed = 1;
  // The sweep: one shot at each of these points, after the prefix's shots.
  std::vector<engine::Vec2> sweepPoints;
  game::Solution prefix;

  game::Solution SweepShot(engine::Vec2 aim) const {
    game::Solution s = prefix;
    const float at = prefix.shots.empty() ? 0.3f : prefix.shots.back().at + 1.2f;
    s.shots.push_back({at, aim});
    return s;
  }

  game::Solution Shots(const Task& t) const {
    const LevelInfo& lv = levels.at(t.level);
    const game::Solution& sol = solutions.at(t.level);
    switch (t.kind) {
      case Kind::Random:
        return RandomPlay(t.level, t.index, seed, lv);
      case Kind::Solution:
        return sol;
      case Kind::Nudge: {
        auto [dx, dy] = NudgeDirections()[static_cast<size_t>(t.index)];
        game::Solution s = sol;
        for (auto& shot : s.shots) shot.aim = {shot.aim.x + dx, shot.aim.y + dy};
        return s;
      }
      case Kind::Stars:
        return WithWaste(sol, WasteFor(t.index, lv, static_cast<int>(sol.shots.size())));
      case Kind::WasteOnly:
        // As many as any rating fires, one bullet kept so that the level runs on.
        return WithWaste(game::Solution{}, lv.total() - 1);
      case Kind::Untouched: {
        game::Solution s = WithWaste(game::Solution{}, lv.total() - 1);
        for (auto& shot : s.shots) shot.aim = {kPanelX, kPanelY};
        return s;
      }
      case Kind::Sweep:
        return SweepShot(sweepPoints[static_cast<size_t>(t.index)]);
      case Kind::SweepNudge: {
        const engine::Vec2 p = sweepPoints[static_cast<size_t>(t.index / 8)];
        auto [dx, dy] = NudgeDirections()[static_cast<size_t>(t.index % 8)];
        return SweepShot({p.x + dx, p.y + dy});
      }
    }
    return {};
  }
};

// Runs the tasks in `jobs` child processes; each writes its outcomes to a file.
std::vector<TaskResult> RunAll(const Probe& probe, const std::vector<Task>& tasks, int jobs, const fs::path& work) {
  std::vector<pid_t> kids;
  std::fflush(stdout);
  std::fflush(stderr);
  for (int j = 0; j < jobs; ++j) {
    pid_t pid = fork();
    if (pid < 0) {
      std::perror("level_probe: fork");
      std::exit(2);
    }
    if (pid == 0) {
      // The solution runner prints its outcome line; the probe reads it from the runner.
      if (FILE* devnull = std::freopen("/dev/null", "w", stdout)) (void)devnull;
      const fs::path dir = work / ("job" + std::to_string(j));
      fs::create_directories(dir);
      std::ofstream out(dir / "results.txt");
      for (size_t i = static_cast<size_t>(j); i < tasks.size(); i += static_cast<size_t>(jobs)) {
        const Task& t = tasks[i];
        Outcome o = Play(t.level, probe.Shots(t), dir, t.kind == Kind::WasteOnly || t.kind == Kind::Untouched);
        nlohmann::json places = nlohmann::json::object();
        for (auto& [k, v] : o.places) places[k] = {v.first, v.second};
        out << nlohmann::json{{"i", i}, {"ok", o.ok}, {"won", o.won}, {"lost", o.lost}, {"stars", o.stars},
                              {"ammoLeft", o.ammoLeft}, {"enemiesAlive", o.enemiesAlive}, {"places", places}}
                   .dump()
            << "\n";
      }
      out.close();
      std::_Exit(0);
    }
    kids.push_back(pid);
  }
  bool failed = false;
  for (pid_t k : kids) {
    int status = 0;
    waitpid(k, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
  }
  if (failed) std::fprintf(stderr, "level_probe: a worker failed; its runs count as not finished\n");
  std::vector<TaskResult> results(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) results[i].task = tasks[i];
  for (int j = 0; j < jobs; ++j) {
    std::ifstream in(work / ("job" + std::to_string(j)) / "results.txt");
    std::string line;
    while (std::getline(in, line)) {
      auto r = nlohmann::json::parse(line, nullptr, false);
      if (r.is_discarded()) continue;
      size_t i = r["i"];
      Outcome& o = results[i].outcome;
      o.ok = r["ok"];
      o.won = r["won"];
      o.lost = r["lost"];
      o.stars = r["stars"];
      o.ammoLeft = r["ammoLeft"];
      o.enemiesAlive = r["enemiesAlive"];
      for (auto& [k, v] : r["places"].items()) o.places[k] = {v[0].get<float>(), v[1].get<float>()};
    }
  }
  return results;
}

// The first watched body a wasted shot moved, or empty.
std::string Moved(const Outcome& waste, const Outcome& untouched) {
  for (const auto& [path, p] : untouched.places) {
    auto it = waste.places.find(path);
    if (it == waste.places.end()) return path + " (gone)";
    if (std::hypot(it->second.first - p.first, it->second.second - p.second) > kStillTolerance)
      return path;
  }
  for (const auto& [path, p] : waste.places)
    if (!untouched.places.count(path)) return path + " (new)";
  return {};
}

// One shot at every point of a grid over the play area (after the prefix's shots): a map
// of what a single shot does from each aim point, for finding a level's solution.
//   # wins, and wins with the aim moved 0.1 units in all eight directions: @
//   1-9 kills that many enemies without winning; . kills none; blank: over the interface
struct Area {
  float minX = kMinX, maxX = kMaxX, minY = kMinY, maxY = kMaxY;
};

int Sweep(Probe& probe, const std::vector<int>& levels, float step, const Area& area, int jobs,
          const fs::path& work) {
  const int cols = static_cast<int>(std::floor((area.maxX - area.minX) / step + 1e-4)) + 1;
  const int rows = static_cast<int>(std::floor((area.maxY - area.minY) / step + 1e-4)) + 1;
  probe.sweepPoints.clear();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) probe.sweepPoints.push_back({area.minX + c * step, area.maxY - r * step});
  for (int n : levels) {
    std::vector<Task> tasks = {{n, Kind::Untouched, 0}};
    for (int i = 0; i < static_cast<int>(probe.sweepPoints.size()); ++i)
      if (!OverInterface(probe.sweepPoints[static_cast<size_t>(i)].x, probe.sweepPoints[static_cast<size_t>(i)].y))
        tasks.push_back({n, Kind::Sweep, i});
    std::vector<TaskResult> first = RunAll(probe, tasks, jobs, work);
    const int enemies = first[0].outcome.enemiesAlive;
    std::vector<Task> nudges;
    for (size_t i = 1; i < first.size(); ++i)
      if (first[i].outcome.won)
        for (int d = 0; d < 8; ++d) nudges.push_back({n, Kind::SweepNudge, first[i].task.index * 8 + d});
    std::vector<TaskResult> second = RunAll(probe, nudges, jobs, work);
    std::map<int, int> nudgedWins;
    for (const TaskResult& r : second) nudgedWins[r.task.index / 8] += r.outcome.won;
    int wins = 0, robust = 0, killing = 0;
    std::vector<std::string> map(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), ' '));
    std::string robustList;
    for (size_t i = 1; i < first.size(); ++i) {
      const Outcome& o = first[i].outcome;
      const int idx = first[i].task.index;
      char& cell = map[static_cast<size_t>(idx / cols)][static_cast<size_t>(idx % cols)];
      const int kills = enemies - o.enemiesAlive;
      if (kills > 0) ++killing;
      cell = '.';
      if (o.won) {
        ++wins;
        cell = '#';
        if (nudgedWins[idx] == 8) {
          ++robust;
          cell = '@';
          char buf[48];
          std::snprintf(buf, sizeof buf, " [%.2f, %.2f]", probe.sweepPoints[static_cast<size_t>(idx)].x,
                        probe.sweepPoints[static_cast<size_t>(idx)].y);
          robustList += buf;
        }
      } else if (kills > 0) {
        cell = static_cast<char>('0' + std::min(kills, 9));
      }
    }
    const double total = static_cast<double>(first.size() - 1);
    std::printf("level %d: %d enemies; one shot from %zu aim points (step %.2f): wins %d (%.1f%%), of them %d "
                "also with the aim moved 0.1; kills at least one %d (%.1f%%)\n",
                n, enemies, first.size() - 1, step, wins, 100 * wins / total, robust, killing,
                100 * killing / total);
    std::printf("  x %.2f .. %.2f left to right, y %.2f .. %.2f top to bottom\n", area.minX, area.maxX, area.maxY,
                area.minY);
    for (const auto& row : map) std::printf("  %s\n", row.c_str());
    if (!robustList.empty()) std::printf("  winning also when moved 0.1:%s\n", robustList.c_str());
  }
  return 0;
}

bool ParseLevels(const std::string& s, std::vector<int>& out) {
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, ',')) {
    char* end = nullptr;
    long n = std::strtol(part.c_str(), &end, 10);
    if (!end || *end || n < 1) return false;
    out.push_back(static_cast<int>(n));
  }
  return !out.empty();
}

int Usage() {
  std::fprintf(stderr,
               "usage: level_probe [--levels 1,2,..] [--trials N] [--seed N] [--jobs N] [--wins] [--check]\n"
               "  --levels   levels to measure (1-based; default every catalogue level)\n"
               "  --trials   random plays per level (default 200)\n"
               "  --seed     seed of the random plays (default 1)\n"
               "  --jobs     worker processes (default 6)\n"
               "  --sweep S  instead: one shot from every point of a grid of step S over the play\n"
               "             area, and a map of what it does (see Sweep)\n"
               "  --area X0,X1,Y0,Y1  with --sweep: only this part of the play area\n"
               "  --prefix F with --sweep: the shots of solution file F come first\n"
               "  --wins     list the random plays that won (as solution files) on stderr\n"
               "  --check    no random play; exit 1 unless every solution wins, also with its\n"
               "             aims moved 0.1 units, and every star rating can be earned\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::vector<int> wanted;
  int trials = 200, jobs = 6;
  bool check = false, showWins = false;
  float sweepStep = 0;
  Area area;
  Probe probe;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto number = [&](int& out, int lo) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      long n = std::strtol(argv[++i], &end, 10);
      if (!end || *end || n < lo || n > 1000000) return false;
      out = static_cast<int>(n);
      return true;
    };
    int seed = 0;
    if (a == "--levels") {
      if (i + 1 >= argc || !ParseLevels(argv[++i], wanted)) return Usage();
    } else if (a == "--trials") {
      if (!number(trials, 0)) return Usage();
    } else if (a == "--jobs") {
      if (!number(jobs, 1)) return Usage();
    } else if (a == "--seed") {
      if (!number(seed, 0)) return Usage();
      probe.seed = static_cast<unsigned>(seed);
    } else if (a == "--check") {
      check = true;
    } else if (a == "--sweep") {
      if (i + 1 >= argc) return Usage();
      sweepStep = std::strtof(argv[++i], nullptr);
      if (!(sweepStep >= 0.02f && sweepStep <= 2.0f)) return Usage();
    } else if (a == "--area") {
      if (i + 1 >= argc ||
          std::sscanf(argv[++i], "%f,%f,%f,%f", &area.minX, &area.maxX, &area.minY, &area.maxY) != 4 ||
          !(area.minX < area.maxX && area.minY < area.maxY))
        return Usage();
    } else if (a == "--prefix") {
      std::string err;
      if (i + 1 >= argc || !game::Solution::Load(argv[++i], probe.prefix, &err)) {
        std::fprintf(stderr, "level_probe: --prefix: %s\n", err.c_str());
        return Usage();
      }
    } else if (a == "--wins") {
      showWins = true;
    } else {
      return Usage();
    }
  }
  if (check) trials = 0;

  const fs::path assets = RICOSHOT_ASSETS_DIR;
  const fs::path catalogueFile = assets / "levels" / "catalogue.json";
  std::ifstream cin(catalogueFile);
  auto catalogue = nlohmann::json::parse(cin, nullptr, false);
  if (catalogue.is_discarded() || !catalogue.contains("levels") || !catalogue["levels"].is_array()) {
    std::fprintf(stderr, "level_probe: %s: not a level catalogue\n", catalogueFile.c_str());
    return 2;
  }
  const int count = static_cast<int>(catalogue["levels"].size());
  if (wanted.empty())
    for (int n = 1; n <= count; ++n) wanted.push_back(n);
  for (int n : wanted) {
    if (n > count) {
      std::fprintf(stderr, "level_probe: the catalogue has levels 1 to %d, not %d\n", count, n);
      return 2;
    }
    const auto& e = catalogue["levels"][static_cast<size_t>(n - 1)];
    probe.levels[n] = {e.value("regularAmmo", 0), e.value("goldAmmo", 0)};
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.json", n);
    const fs::path solFile = assets / "levels" / "solutions" / name;
    std::string err;
    if (!game::Solution::Load(solFile.string(), probe.solutions[n], &err)) {
      std::fprintf(stderr, "level_probe: level %d: %s\n", n, err.c_str());
      return 2;
    }
  }

  char tmpl[] = "/tmp/level-probe-XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::perror("level_probe: mkdtemp");
    return 2;
  }
  const fs::path work = tmpl;
  const int workers = std::max(1, jobs);
  if (sweepStep > 0) {
    const int rc = Sweep(probe, wanted, sweepStep, area, workers, work);
    std::error_code ec;
    fs::remove_all(work, ec);
    return rc;
  }

  std::vector<Task> tasks;
  for (int n : wanted) {
    for (int t = 0; t < trials; ++t) tasks.push_back({n, Kind::Random, t});
    tasks.push_back({n, Kind::Solution, 0});
    for (int d = 0; d < 8; ++d) tasks.push_back({n, Kind::Nudge, d});
    const int shots = static_cast<int>(probe.solutions[n].shots.size());
    for (int s : {1, 2})
      if (WasteFor(s, probe.levels[n], shots) >= 0) tasks.push_back({n, Kind::Stars, s});
    tasks.push_back({n, Kind::WasteOnly, 0});
    tasks.push_back({n, Kind::Untouched, 0});
  }

  std::vector<TaskResult> results = RunAll(probe, tasks, std::min<int>(workers, static_cast<int>(tasks.size())), work);
  std::error_code ec;
  fs::remove_all(work, ec);

  bool allGood = true;
  std::printf("%-5s %-9s %-16s %-9s %-7s %-4s %-4s %-4s %s\n", "level", "bullets", "random wins", "solution",
              "nudged", "3*", "2*", "1*", "wasted shots");
  for (int n : wanted) {
    const LevelInfo& lv = probe.levels[n];
    const game::Solution& sol = probe.solutions[n];
    int wins = 0, runs = 0, nudgedWins = 0;
    bool solutionWins = false, unfinished = false;
    std::string nudgeFails;  // the directions in which the nudged solution fails
    std::map<int, bool> earned = {{1, false}, {2, false}, {3, false}};
    const Outcome* waste = nullptr;
    const Outcome* untouched = nullptr;
    for (const TaskResult& r : results) {
      if (r.task.level != n) continue;
      const Outcome& o = r.outcome;
      if (!o.ok) unfinished = true;
      switch (r.task.kind) {
        case Kind::Random:
          ++runs;
          wins += o.won;
          if (showWins && (o.won || !o.ok || !o.lost))
            std::fprintf(stderr, "level %d trial %d %s: %s\n", n, r.task.index, o.won ? "won" : !o.ok ? "did not finish" : "neither won nor lost",
                         SolutionJson(probe.Shots(r.task)).c_str());
          break;
        case Kind::Solution:
          solutionWins = o.won && o.stars == sol.stars;
          if (o.won) earned[o.stars] = true;
          break;
        case Kind::Nudge:
          if (o.won && o.stars == sol.stars)
            ++nudgedWins;
          else
            nudgeFails += std::string(nudgeFails.empty() ? "" : ",") + kNudgeNames[r.task.index];
          break;
        case Kind::Stars:
          if (o.won && o.stars == r.task.index) earned[o.stars] = true;
          break;
        case Kind::WasteOnly:
          waste = &r.outcome;
          break;
        case Kind::Untouched:
          untouched = &r.outcome;
          break;
        case Kind::Sweep:
        case Kind::SweepNudge:
          break;  // a sweep is reported on its own
      }
    }
    // A rating earned after wasted shots counts only when those shots do nothing.
    std::string wasteNote = "do nothing";
    if (untouched && untouched->ammoLeft != lv.total()) {
      wasteNote = "not run (the untouched run fired)";
    } else if (waste && untouched) {
      std::string moved = Moved(*waste, *untouched);
      if (waste->won || waste->enemiesAlive != untouched->enemiesAlive)
        wasteNote = "KILL (" + std::to_string(untouched->enemiesAlive - waste->enemiesAlive) + " enemies)";
      else if (!moved.empty())
        wasteNote = "MOVE " + moved;
    } else {
      wasteNote = "not run";
    }
    if (wasteNote != "do nothing") earned[1] = earned[2] = false;
    char random[32] = "-";
    if (runs) std::snprintf(random, sizeof random, "%d/%d %.1f%%", wins, runs, 100.0 * wins / runs);
    char bullets[16];
    std::snprintf(bullets, sizeof bullets, "%d+%d gold", lv.regular, lv.gold);
    char nudged[16];
    std::snprintf(nudged, sizeof nudged, "%d/8", nudgedWins);
    std::printf("%-5d %-9s %-16s %-9s %-7s %-4s %-4s %-4s %s%s\n", n, bullets, random,
                solutionWins ? "wins" : "FAILS", nudged, earned[3] ? "yes" : "no", earned[2] ? "yes" : "no",
                earned[1] ? "yes" : "no", wasteNote.c_str(), unfinished ? "  (some runs did not finish)" : "");
    if (!nudgeFails.empty()) std::printf("      the solution fails with its aims moved %s\n", nudgeFails.c_str());
    if (!solutionWins || nudgedWins < 8 || !earned[1] || !earned[2] || !earned[3] || unfinished) allGood = false;
  }
  std::fflush(stdout);
  return check && !allGood ? 1 : 0;
}
