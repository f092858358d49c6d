#pragma once
// Plays a level headless from a solution file and reports the outcome: the level
// designers' proof that a level can be won with its bullets, and with how many stars.
//
//   ricoshot --headless --level 3 --solution assets/levels/solutions/level03.json
//
// A solution file:
//   {"stars": 3, "shots": [{"at": 0.5, "aim": [4.0, 1.2]}, {"at": 2.0, "aim": [-3, 0]}]}
// Each shot presses at the aim point (world units) `at` game seconds after the level
// starts and releases 0.1 s later, through the same input a player's finger uses.
// The run prints one JSON line: level, won, lost, stars, ammoLeft, enemiesAlive, seconds.
// With --screenshot the run goes on a little after that line, so that the picture shows
// the result screen settled (slid in, stars revealed) as the player sees it.
//
// The level catalogue check (--check-levels) lives here too: it builds every level's
// content without running it and reports malformed content with file and place.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/reflect.hpp"

namespace game {

struct SolutionShot {
  float at = 0;
  engine::Vec2 aim;
  static void Describe(engine::RecordBuilder<SolutionShot>& b) {
    b.Field("at", &SolutionShot::at).Field("aim", &SolutionShot::aim);
  }
};

struct Solution {
  // Bounds of a solution file: a shot's time after the level starts, and how many shots
  // (each spends a bullet, and a level has at most Level::kMaxAmmo of them).
  static constexpr float kMaxShotSeconds = 300;
  static constexpr size_t kMaxShots = 50;

  int stars = 1;  // what the level designer claims the shots earn
  std::vector<SolutionShot> shots;
  static void Describe(engine::RecordBuilder<Solution>& b) {
    b.Field("stars", &Solution::stars).Field("shots", &Solution::shots);
  }
  // Reads a solution file; false with the reason in *error.
  static bool Load(const std::string& path, Solution& out, std::string* error);
  // The same for a solution's text; path names it in the error.
  static bool Parse(std::string_view text, const std::string& path, Solution& out, std::string* error);
};

class SolutionRunner : public engine::Behaviour {
  RICO_COMPONENT(SolutionRunner, engine::Behaviour)
 public:
  int level = 1;  // one-based
  Solution solution;
  float releaseAfter = 0.1f;
  // How long the level may run after the last shot before the run gives up.
  float settleSeconds = 12;
  // Real seconds the run goes on after printing the outcome before it quits.
  float holdAfterResult = 0;

  void OnUpdate() override;
  bool finished() const { return finished_; }
  const std::string& result() const { return result_; }

 private:
  void Finish();
  bool started_ = false;
  double startTime_ = 0;
  size_t next_ = 0;          // next shot to press
  double releaseAt_ = -1;    // pending release time, or -1
  engine::Vec2 releasePoint_;
  bool finished_ = false;
  double heldFor_ = 0;
  double realTime_ = 0;  // unscaled seconds since the run began
  std::string result_;
};

struct Level;

// Builds one level's content staged (nothing runs), counts its figures tagged "Enemy"
// and removes it again. The reason when it has no content or does not build.
std::optional<std::string> TryLevelContent(const Level& level, int& enemies,
                                           std::vector<std::string>* mechanismProblems = nullptr);

// Builds every catalogue level's content staged (nothing runs) and returns one line per
// problem; empty when every level is sound.
std::vector<std::string> CheckLevels(const std::string& catalogue);

}  // namespace game
