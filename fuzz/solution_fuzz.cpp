// Solution files, as --solution reads them.

#include "fuzz_support.hpp"
#include "game/level/solution_runner.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Engine();
  game::Solution s;
  std::string error;
  if (game::Solution::Parse(fuzzing::Text(data, size), "fuzz.json", s, &error)) {
    // What the runner relies on once a file is accepted.
    if (s.shots.size() > game::Solution::kMaxShots) __builtin_trap();
    for (size_t i = 0; i < s.shots.size(); ++i)
      if (!(s.shots[i].at >= 0 && s.shots[i].at <= game::Solution::kMaxShotSeconds) ||
          (i > 0 && s.shots[i].at < s.shots[i - 1].at))
        __builtin_trap();
  }
  return 0;
}
