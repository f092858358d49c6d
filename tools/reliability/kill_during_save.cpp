// Kills the game with SIGKILL while it saves the progress record, many times, on the
// real file system, and after every kill reads what is on disk as the next start would:
// the settings file must be whole and no star saved before the kill may be lost.
//
//   kill_during_save --kills N --dir DIR [--seed S] [--game EXE]
//
// The victims, in turn:
//   - a saver (this program with --saver DIR): the game's own record code on the
//     shipped catalogue, raising one level's stars by one and saving, in a tight loop,
//     and telling the parent on a pipe after each save has returned; killed at a random
//     moment after its start, a random few microseconds after its n-th save, or the
//     instant the temporary file appears or is written (inotify);
//   - with --game, the game itself (`EXE --headless --level L --solution ...`) playing
//     the first level not yet won with three stars, killed at a random moment of its
//     run or when its temporary file appears.
// Stars only grow; once every level has three the folder starts again empty. Stops at
// the first fault, keeping the folder, and exits 1.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/resources.hpp"
#include "game/base/game_config.hpp"
#include "game/base/game_manager.hpp"
#include "game/base/levels_data.hpp"
#include "game/progress/player_data.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kTemp = "settings.json.tmp";
// Longer than any save or start takes, even in the sanitizer build: past it, a hang.
constexpr auto kPatience = std::chrono::seconds(20);

// The game's record as a start finds it, made the way the game's --level launch does.
struct Start {
  engine::Runtime rt;
  game::PlayerData* pd = nullptr;
  explicit Start(const fs::path& dir) {
    rt.StartServices();
    rt.settings().Open(dir);
    rt.SetAssetsDir(RICOSHOT_ASSETS_DIR);
    engine::Resources::ClearCache();
    game::GameConfig::Reload();
    auto* gm = rt.CreateObject("GameManager")->AddComponent<game::GameManager>();
    gm->levelsData = game::LevelsData::Load("levels/catalogue", nullptr);
    pd = rt.CreateObject("PlayerData")->AddComponent<game::PlayerData>();
  }
};

int Sum(const std::vector<int32_t>& v) {
  int s = 0;
  for (int32_t x : v) s += x;
  return s;
}

// The victim: saves in a tight loop, each save with one star more, and writes the total
// to stdout once the save has returned.
int Saver(const fs::path& dir) {
  Start s(dir);
  s.pd->StartUp();
  for (;;) {
    auto& stars = s.pd->levelsStars;
    for (int32_t& st : stars)
      if (st < 3) {
        ++st;
        break;
      }
    s.pd->stars = Sum(stars);
    s.pd->SaveData();
    if (s.rt.settings().dirty()) {
      std::fprintf(stderr, "saver: a save failed\n");
      return 3;
    }
    const std::string line = std::to_string(s.pd->stars) + "\n";
    if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 4;
  }
}

// What a start finds in dir, or why it is not a whole record.
struct Found {
  std::string fault;
  bool record = false;
  int stars = 0;
  std::vector<int32_t> levels;
};

Found Read(const fs::path& dir) {
  Found f;
  std::vector<std::string> log;
  engine::SetLogSink([&](engine::LogLevel, std::string_view m) { log.emplace_back(m); });
  {
    Start s(dir);
    if (s.rt.settings().setAside()) {
      f.fault = "the settings file is not whole: it was set aside";
    } else {
      const bool stored = s.rt.settings().HasKey(game::PlayerData::kKey);
      f.record = s.pd->LoadData();
      if (stored && !f.record) f.fault = "the stored record could not be read";
      f.stars = f.record ? s.pd->stars : 0;
      f.levels = s.pd->levelsStars;
      if (f.record && f.stars != Sum(f.levels)) f.fault = "the record's stars are not the sum of its levels' stars";
    }
  }
  engine::SetLogSink(nullptr);
  for (const auto& l : log) f.fault += (f.fault.empty() ? "" : "; ") + l;
  return f;
}

pid_t Spawn(const std::vector<std::string>& args, int outFd) {
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("kill_during_save: fork");
    std::exit(2);
  }
  if (pid == 0) {
    ::dup2(outFd, 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  return pid;
}

enum class When { Random, AfterSave, TempCreated, TempWritten, GameRandom, GameTemp };
const char* const kWhenNames[] = {"at a random moment", "just after a save", "as the temporary file appeared",
                                  "as the temporary file was written", "game, at a random moment",
                                  "game, as its temporary file appeared"};

struct Stats {
  int kills[6] = {};
  int tempPresent = 0;  // kills that left a temporary file: they landed inside a write
  int finished = 0;     // game runs that ended before their kill
  int rounds = 1;       // times the folder started again empty
};

// Reads whole lines the saver wrote; keeps the last as the confirmed total.
void Drain(int fd, std::string& buf, int& confirmed, int& lines) {
  char tmp[4096];
  for (;;) {
    const ssize_t n = ::read(fd, tmp, sizeof tmp);
    if (n <= 0) break;
    buf.append(tmp, static_cast<size_t>(n));
  }
  size_t nl;
  while ((nl = buf.find('\n')) != std::string::npos) {
    confirmed = std::atoi(buf.substr(0, nl).c_str());
    ++lines;
    buf.erase(0, nl + 1);
  }
}

// Waits until the inotify fd reports the temporary file created (or written), or the
// time runs out.
bool WaitForTemp(int ino, uint32_t mask, int times) {
  const auto deadline = Clock::now() + kPatience;
  alignas(inotify_event) char buf[4096];
  while (Clock::now() < deadline) {
    pollfd p{ino, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::read(ino, buf, sizeof buf);
    for (ssize_t off = 0; off < n;) {
      auto* e = reinterpret_cast<inotify_event*>(buf + off);
      if ((e->mask & mask) && e->len && std::strcmp(e->name, kTemp) == 0 && --times <= 0) return true;
      off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return false;
}

int Loop(int kills, const fs::path& dir, unsigned seed, const std::string& game) {
  std::mt19937 rng(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  if (fs::exists(dir) && !fs::is_directory(dir)) {
    std::fprintf(stderr, "kill_during_save: %s is not a folder; it is not removed\n", dir.c_str());
    return 2;
  }
  fs::remove_all(dir);
  fs::create_directories(dir);
  Stats st;
  int prev = 0;
  std::vector<int32_t> prevLevels;
  int gameMs = 0;  // how long one game run takes, measured by an unkilled first run
  const auto began = Clock::now();
  auto fail = [&](int k, const std::string& what) {
    std::fprintf(stderr, "kill_during_save: FAULT at kill %d: %s (folder kept: %s)\n", k, what.c_str(),
                 dir.c_str());
    return 1;
  };
  for (int k = 0; k < kills; ++k) {
    const bool gameTurn = !game.empty() && k % 4 == 3;
    const When when = gameTurn ? (uniform(0, 1) ? When::GameRandom : When::GameTemp)
                               : static_cast<When>(uniform(0, 3));
    int level = 1;
    while (level <= static_cast<int>(prevLevels.size()) && prevLevels[static_cast<size_t>(level - 1)] >= 3) ++level;
    if (gameTurn && gameMs == 0) {
      // One whole run first: it must win its level and keep the stars.
      char sol[64];
      std::snprintf(sol, sizeof sol, "/levels/solutions/level%02d.json", level);
      const int null = ::open("/dev/null", O_WRONLY);
      const auto t0 = Clock::now();
      const pid_t pid = Spawn({game, "--headless", "--level", std::to_string(level), "--solution",
                               std::string(RICOSHOT_ASSETS_DIR) + sol, "--data-dir", dir.string()},
                              null);
      ::close(null);
      int status = 0;
      ::waitpid(pid, &status, 0);
      gameMs = std::max(1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count()));
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return fail(k, game + " did not finish its level (status " + std::to_string(status) + ")");
      const Found f = Read(dir);
      if (!f.fault.empty()) return fail(k, f.fault);
      if (f.stars <= prev) return fail(k, "a won level added no star");
      prev = f.stars;
      prevLevels = f.levels;
      --k;  // not a kill
      continue;
    }

    const int ino = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (ino < 0 || ::inotify_add_watch(ino, dir.c_str(), IN_CREATE | IN_MODIFY) < 0) {
      std::perror("kill_during_save: inotify");
      return 2;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return 2;
    pid_t pid;
    if (gameTurn) {
      char sol[64];
      std::snprintf(sol, sizeof sol, "/levels/solutions/level%02d.json", level);
      pid = Spawn({game, "--headless", "--level", std::to_string(level), "--solution",
                   std::string(RICOSHOT_ASSETS_DIR) + sol, "--data-dir", dir.string()},
                  pipeFds[1]);
    } else {
      pid = Spawn({self, "--saver", dir.string()}, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    std::string buf;
    int confirmed = -1, lines = 0;
    bool waited = true;
    switch (when) {
      case When::Random:
        std::this_thread::sleep_for(std::chrono::microseconds(uniform(0, 40000)));
        break;
      case When::GameRandom:
        std::this_thread::sleep_for(std::chrono::microseconds(uniform(0, gameMs * 1000)));
        break;
      case When::AfterSave: {
        const int want = uniform(1, 6);
        const auto deadline = Clock::now() + kPatience;
        while (lines < want && (waited = Clock::now() < deadline)) {
          pollfd p{pipeFds[0], POLLIN, 0};
          ::poll(&p, 1, 100);
          Drain(pipeFds[0], buf, confirmed, lines);
        }
        const auto spin = Clock::now() + std::chrono::microseconds(uniform(0, 500));
        while (Clock::now() < spin) {
        }
        break;
      }
      case When::TempCreated:
      case When::GameTemp:
        waited = WaitForTemp(ino, IN_CREATE, when == When::GameTemp ? 1 : uniform(1, 4));
        break;
      case When::TempWritten:
        waited = WaitForTemp(ino, IN_MODIFY, uniform(1, 4));
        break;
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ino);
    Drain(pipeFds[0], buf, confirmed, lines);
    ::close(pipeFds[0]);
    if (gameTurn) confirmed = -1;  // the game's stdout is its outcome, not a count
    ++st.kills[static_cast<int>(when)];
    if (fs::exists(dir / kTemp)) ++st.tempPresent;

    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!waited && !finished) return fail(k, std::string(kWhenNames[static_cast<int>(when)]) + ": no save came in time");
    if (!killed && !(gameTurn && finished))
      return fail(k, std::string(kWhenNames[static_cast<int>(when)]) + ": the victim ended by itself, status " +
                         std::to_string(status));
    if (gameTurn && finished) ++st.finished;

    const Found f = Read(dir);
    if (!f.fault.empty()) return fail(k, f.fault);
    if (f.stars < prev)
      return fail(k, "stars went down from " + std::to_string(prev) + " to " + std::to_string(f.stars));
    if (confirmed >= 0 && (f.stars < confirmed || f.stars > confirmed + 1))
      return fail(k, "the saver had saved " + std::to_string(confirmed) + " stars; the file holds " +
                         std::to_string(f.stars));
    if (!gameTurn && f.stars > prev + lines + 1)
      return fail(k, "more stars than the saver made: " + std::to_string(f.stars));
    if (gameTurn && finished && f.stars <= prev) return fail(k, "a won level added no star");
    prev = f.stars;
    prevLevels = f.levels;
    if (!prevLevels.empty() && Sum(prevLevels) >= 3 * static_cast<int>(prevLevels.size())) {
      fs::remove_all(dir);
      fs::create_directories(dir);
      prev = 0;
      prevLevels.clear();
      ++st.rounds;
    }
  }
  const double secs = std::chrono::duration<double>(Clock::now() - began).count();
  int total = 0;
  for (int n : st.kills) total += n;
  std::printf("kill_during_save: %d kills in %.1f s, no fault; %d left a temporary file (inside a write); "
              "%d rounds from an empty folder\n",
              total, secs, st.tempPresent, st.rounds);
  for (int i = 0; i < 6; ++i)
    if (st.kills[i]) std::printf("  %5d %s\n", st.kills[i], kWhenNames[i]);
  if (st.finished) std::printf("  %5d game runs ended with their win before the kill\n", st.finished);
  fs::remove_all(dir);
  return 0;
}

int Usage() {
  std::fprintf(stderr, "usage: kill_during_save --kills N --dir DIR [--seed S] [--game EXE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (argc == 3 && std::string(argv[1]) == "--saver") return Saver(argv[2]);
  int kills = 0;
  unsigned seed = 1;
  fs::path dir;
  std::string game;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--kills") kills = std::atoi(v.c_str());
    else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
    else if (a == "--dir") dir = v;
    else if (a == "--game") game = fs::absolute(v).string();
    else return Usage();
  }
  if (argc % 2 == 0 || kills < 1 || dir.empty()) return Usage();
  return Loop(kills, fs::absolute(dir), seed, game);
}
