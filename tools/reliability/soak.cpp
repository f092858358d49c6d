// Plays every level's solution and many blind plays through a game executable (meant:
// the sanitizer build), each run its own process, and requires of every run: no
// sanitizer report, no crash, no hang, and an outcome line.
//
//   soak --game EXE [--random N] [--seed S] [--jobs J] [--timeout SEC] [--work DIR]
//
// Blind plays are the level probe's random play (tools/levelprobe/random_play.hpp),
// spread over the levels in turn. A failing run's shots and output are kept in the work
// folder; the rest are removed.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../levelprobe/random_play.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Run {
  Run(int l, int t) : level(l), trial(t) {}
  int level = 0;
  int trial = -1;  // -1: the level's solution
  fs::path dir;
  pid_t pid = 0;
  Clock::time_point start;
  // Set just before main kills the run for overrunning, so finish can tell that SIGKILL from a
  // crash.
  bool hung = false;
  double seconds = 0;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lines that mean a sanitizer found something.
const char* const kReports[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                "UndefinedBehaviorSanitizer", "WARNING: AddressSanitizer"};

std::string Name(const Run& r) {
  return "level " + std::to_string(r.level) + (r.trial < 0 ? " solution" : " blind play " + std::to_string(r.trial));
}

int Usage() {
  std::fprintf(stderr, "usage: soak --game EXE [--random N] [--seed S] [--jobs J] [--timeout SEC] [--work DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string game;
  int random = 300, jobs = 4, timeout = 300;
  unsigned seed = 1;
  fs::path work = "soak-work";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--game") game = fs::absolute(v).string();
    else if (a == "--random") random = std::atoi(v.c_str());
    else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
    else if (a == "--jobs") jobs = std::max(1, std::atoi(v.c_str()));
    else if (a == "--timeout") timeout = std::max(1, std::atoi(v.c_str()));
    else if (a == "--work") work = v;
    else return Usage();
  }
  // Options come in pairs after the program name, so a valid argc is odd. The loop above stops
  // short of an unpaired last argument, and the even count is what rejects it.
  if (argc % 2 == 0 || game.empty() || random < 0) return Usage();
  work = fs::absolute(work);
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The sanitizers' settings of the test script, unless the caller chose others.
  const std::string source = fs::path(RICOSHOT_ASSETS_DIR).parent_path().string();
  ::setenv("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0", 0);
  ::setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1", 0);
  ::setenv("LSAN_OPTIONS", ("suppressions=" + source + "/scripts/lsan.supp:print_suppressions=0").c_str(), 0);

  const fs::path assets = RICOSHOT_ASSETS_DIR;
  std::ifstream cin(assets / "levels" / "catalogue.json");
  // With exceptions off, a missing or malformed file gives a discarded value, which the next check
  // turns into exit code 2.
  auto catalogue = nlohmann::json::parse(cin, nullptr, false);
  if (catalogue.is_discarded() || !catalogue.contains("levels") || !catalogue["levels"].is_array()) {
    std::fprintf(stderr, "soak: %s: not a level catalogue\n", (assets / "levels" / "catalogue.json").c_str());
    return 2;
  }
  std::vector<int> bullets;
  // Index 0 holds level 1. A level without one of the two counts gets 0 for it.
  for (const auto& e : catalogue["levels"]) bullets.push_back(e.value("regularAmmo", 0) + e.value("goldAmmo", 0));
  const int count = static_cast<int>(bullets.size());

  std::vector<Run> todo;
  for (int n = 1; n <= count; ++n) todo.push_back({n, -1});
  // Goes through all levels before raising the trial number: with 10 levels, t = 23 becomes level
  // 4, trial 2. Trials start at 0, which leaves -1 free to mark a solution.
  for (int t = 0; t < random; ++t) todo.push_back({t % count + 1, t / count});
  // Everything already in the work folder goes, including failed runs kept by an earlier soak.
  fs::remove_all(work);
  fs::create_directories(work);

  std::vector<Run> running;
  size_t next = 0;
  int done = 0, faults = 0, reports = 0, crashes = 0, hangs = 0, wins = 0, blindWins = 0;
  double slowest = 0;
  std::string slowestName;
  const auto began = Clock::now();
  // Judges a reaped run by the first cause that fits, so a fault raises at most one of reports,
  // hangs and crashes. Sanitizer reports are looked for first because such a run may also end with
  // a signal or a nonzero code.
  auto finish = [&](Run& r, int status) {
    ++done;
    const std::string out = ReadAll(r.dir / "out.txt");
    std::string why;
    for (const char* rep : kReports)
      if (out.find(rep) != std::string::npos) {
        why = "a sanitizer report";
        ++reports;
        break;
      }
    if (why.empty() && r.hung) {
      why = "no end within " + std::to_string(timeout) + " s";
      ++hangs;
    } else if (why.empty() && WIFSIGNALED(status)) {
      why = std::string("killed by signal ") + strsignal(WTERMSIG(status));
      ++crashes;
    } else if (why.empty() && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
      // A child whose execv failed also ends here, with code 127.
      why = "exit code " + std::to_string(WEXITSTATUS(status));
      ++crashes;
    }
    nlohmann::json outcome;  // the solution runner's line: {"ammoLeft":..,"level":..,"won":..}
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line[0] == '{') {
        // Output that merely starts with a brace is skipped, since a failed parse is not an
        // object. If several lines qualify, the last one counts.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("level") && j.contains("won")) outcome = j;
      }
    if (why.empty() && outcome.is_null()) why = "no outcome line";
    if (why.empty()) {
      const bool won = outcome.value("won", false);
      wins += won;
      if (r.trial >= 0) blindWins += won;
      // Losing is a normal end for a blind play; only a solution has to win.
      if (r.trial < 0 && !won) why = "the solution did not win";
    }
    if (r.seconds > slowest) slowest = r.seconds, slowestName = Name(r);
    if (!why.empty()) {
      ++faults;
      std::fprintf(stderr, "soak: FAULT %s: %s; its shots and output: %s\n", Name(r).c_str(), why.c_str(),
                   r.dir.c_str());
    } else {
      fs::remove_all(r.dir);
    }
  };
  // Each turn fills the free job slots, then polls every running child once without blocking. It
  // ends when nothing is left to start or to reap.
  while (next < todo.size() || !running.empty()) {
    while (next < todo.size() && static_cast<int>(running.size()) < jobs) {
      Run r = todo[next];
      r.dir = work / ("run" + std::to_string(next));
      ++next;
      fs::create_directories(r.dir);
      const int b = bullets[static_cast<size_t>(r.level - 1)];
      char name[32];
      std::snprintf(name, sizeof name, "level%02d.json", r.level);
      fs::path shots = assets / "levels" / "solutions" / name;
      if (r.trial >= 0) {
        shots = r.dir / "shots.json";
        // The shots depend only on seed, level and trial, not on job count or finishing order. The
        // temporary stream closes at the end of this statement, so the file is complete before the
        // fork.
        std::ofstream(shots) << level_play::SolutionJson(level_play::RandomPlay(r.level, r.trial, seed, b)) << "\n";
      }
      std::vector<std::string> args = {game, "--headless", "--level", std::to_string(r.level), "--solution",
                                       shots.string(), "--data-dir", (r.dir / "data").string()};
      const std::string outFile = (r.dir / "out.txt").string();
      r.start = Clock::now();
      r.pid = ::fork();
      if (r.pid < 0) {
        std::perror("soak: fork");
        return 2;
      }
      if (r.pid == 0) {
        // Both streams go to one file because finish searches it for sanitizer reports and for the
        // outcome line.
        const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> av;
        for (auto& a : args) av.push_back(a.data());
        av.push_back(nullptr);
        ::execv(av[0], av.data());
        // Leaves without running the exit handlers or flushing the stdio buffers copied from the
        // parent.
        std::_Exit(127);
      }
      running.push_back(r);
    }
    bool reaped = false;
    for (size_t i = 0; i < running.size();) {
      Run& r = running[i];
      int status = 0;
      const pid_t got = ::waitpid(r.pid, &status, WNOHANG);
      const double secs = std::chrono::duration<double>(Clock::now() - r.start).count();
      // Requires a child that is still running, so one that ended by itself just past the limit is
      // not counted as hung.
      if (got == 0 && secs > timeout) {
        r.hung = true;
        ::kill(r.pid, SIGKILL);
        // The index stays put, so this same run is polled again until it is reaped.
        continue;  // reaped on the next pass
      }
      if (got == r.pid) {
        r.seconds = secs;
        finish(r, status);
        // Must follow finish, which uses r, a reference into this vector. The next run moves into
        // slot i, hence no increment.
        running.erase(running.begin() + static_cast<long>(i));
        reaped = true;
        continue;
      }
      ++i;
    }
    // Sleeps only when no child ended, so a freed slot is refilled at once.
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const double secs = std::chrono::duration<double>(Clock::now() - began).count();
  // Other faults are a missing outcome line or a solution that did not win: 5 faults with 2
  // reports, 1 crash and 1 hang leave 1.
  std::printf("soak: %d runs (%d solutions, %d blind plays) of %s in %.1f s: %d sanitizer reports, %d crashes, "
              "%d hangs, %d other faults; %d won (%d of the blind plays); slowest %.1f s (%s)\n",
              done, count, random, game.c_str(), secs, reports, crashes, hangs, faults - reports - crashes - hangs,
              wins, blindWins, slowest, slowestName.c_str());
  if (faults == 0) fs::remove_all(work);
  return faults == 0 ? 0 : 1;
}
