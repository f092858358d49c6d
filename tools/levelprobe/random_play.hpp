#pragma once
// Blind play, shared by the level probe and the soak: every bullet of a level fired at a
// uniformly random point of the play area, the first 0.3-1 s after the start and each
// next 0.5-1.5 s after the one before. Seeded per level and trial.

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "game/level/solution_runner.hpp"

namespace level_play {

// Keep these within the area docs/levels.md promises is always on screen.
constexpr float kMinX = -8.8f, kMaxX = 8.8f, kMinY = -3.0f, kMaxY = 4.5f;
// The top corners of that area hold the bullets (left) and the pause button (right) at
// the headless 1280x720: a press there does not aim, so random play leaves them out.
inline bool OverInterface(float x, float y) { return (x < -5.7f && y > 3.7f) || (x > 7.2f && y > 3.2f); }

inline game::Solution RandomPlay(int level, int trial, unsigned seed, int bullets) {
  std::seed_seq seq{seed, static_cast<unsigned>(level), static_cast<unsigned>(trial)};
  std::mt19937 rng(seq);
  std::uniform_real_distribution<float> x(kMinX, kMaxX), y(kMinY, kMaxY), first(0.3f, 1.0f), gap(0.5f, 1.5f);
  game::Solution s;
  float t = first(rng);
  for (int i = 0; i < bullets; ++i) {
    float ax = x(rng), ay = y(rng);
    while (OverInterface(ax, ay)) ax = x(rng), ay = y(rng);
    s.shots.push_back({t, {ax, ay}});
    t += gap(rng);
  }
  return s;
}

// The solution file's text.
inline std::string SolutionJson(const game::Solution& s) {
  nlohmann::json shots = nlohmann::json::array();
  for (const auto& shot : s.shots) shots.push_back({{"at", shot.at}, {"aim", {shot.aim.x, shot.aim.y}}});
  return nlohmann::json{{"stars", s.stars}, {"shots", shots}}.dump();
}

}  // namespace level_play
