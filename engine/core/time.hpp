#pragma once
// Game time and real time. Game time = real frame time (capped) x time scale; the
// physics step length is separate and set by the game (slow motion scales it).

namespace engine {

struct TimeState {
  float timeScale = 1.0f;
  float deltaTime = 0;          // scaled frame time
  float unscaledDeltaTime = 0;  // real frame time after the cap
  float fixedDeltaTime = 0.02f; // physics step length in game seconds
  float maximumDeltaTime = 1.0f / 3.0f;  // cap on one frame's real time
  double time = 0;              // game seconds since start
  double realTime = 0;          // real seconds since start
  double fixedTime = 0;         // game time of the last physics step
  double accumulator = 0;       // game time owed to physics
  long long frameCount = 0;
  long long stepCount = 0;
  int targetFrameRate = 60;
  bool inFixedStep = false;
};

// Static access to the running engine's clock.
class Time {
 public:
  static float timeScale();
  static void SetTimeScale(float scale);  // negative is taken as 0
  static float deltaTime();               // inside a physics step: the step length
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);  // kept above a small floor
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);
  static double time();
  static double realtimeSinceStartup();
  static long long frameCount();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

}  // namespace engine
