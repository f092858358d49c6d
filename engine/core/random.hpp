#pragma once
// One seeded, shared generator. The sequence for a seed is the same on every run and
// machine (our own mapping from 32-bit draws, not the standard distributions).

#include <cstdint>

namespace engine {

class RandomState {
 public:
  explicit RandomState(uint32_t seed = 0x5EEDu) { Seed(seed); }
  void Seed(uint32_t seed);
  uint32_t NextU32();
  // Float in [lo, hi], both ends reachable.
  float Range(float lo, float hi);
  // Integer in [lo, hi); lo when hi <= lo.
  int Range(int lo, int hi);
  float Value01() { return Range(0.0f, 1.0f); }

 private:
  uint64_t state_ = 0;
};

// Static access to the running engine's generator.
class Random {
 public:
  static void InitState(uint32_t seed);
  static float Range(float lo, float hi);
  static int Range(int lo, int hi);
  static float value();
};

}  // namespace engine
