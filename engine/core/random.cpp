#include "engine/core/random.hpp"

#include "engine/core/runtime.hpp"

namespace engine {

void RandomState::Seed(uint32_t seed) {
  // splitmix64 of the seed gives a well-mixed starting state even for seeds 0, 1, 2...
  uint64_t z = static_cast<uint64_t>(seed) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  state_ = z ^ (z >> 31);
  if (state_ == 0) state_ = 1;
}

uint32_t RandomState::NextU32() {
  // xorshift64*: small, fast and identical everywhere
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

float RandomState::Range(float lo, float hi) {
  // Dividing by 2^32 - 1 makes both ends reachable.
  double t = static_cast<double>(NextU32()) / 4294967295.0;
  return static_cast<float>(lo + (static_cast<double>(hi) - lo) * t);
}

int RandomState::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  // Rejection keeps every value equally likely.
  uint64_t limit = (0x100000000ull / span) * span;
  uint64_t r;
  do {
    r = NextU32();
  } while (r >= limit);
  return static_cast<int>(lo + static_cast<int64_t>(r % span));
}

void Random::InitState(uint32_t seed) { Runtime::Current().random().Seed(seed); }
float Random::Range(float lo, float hi) { return Runtime::Current().random().Range(lo, hi); }
int Random::Range(int lo, int hi) { return Runtime::Current().random().Range(lo, hi); }
float Random::value() { return Runtime::Current().random().Value01(); }

}  // namespace engine
