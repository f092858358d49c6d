/*
 * Changes a clip's length and pitch together by stepping `pitch` input frames per output frame and
 * blending the two neighbours linearly.
 */
#include "engine/audio/resample.hpp"

#include <cmath>

namespace engine {

std::vector<int16_t> Resample(const std::vector<int16_t>& in, int channels, double pitch) {
  const long long frames = static_cast<long long>(in.size()) / channels;
  if (frames == 0 || pitch <= 0) return {};
  // 3 frames at pitch 0.5 give 6, read at 0, 0.5, 1, 1.5, 2 and 2.5; the last two hold frame 2.
  long long outFrames = std::llround(static_cast<double>(frames) / pitch);
  if (outFrames < 1) outFrames = 1;
  std::vector<int16_t> out(static_cast<size_t>(outFrames * channels));
  for (long long i = 0; i < outFrames; ++i) {
    double pos = static_cast<double>(i) * pitch;
    long long i0 = static_cast<long long>(pos);
    // The blend below reads frame i0 + 1, which the last frame does not have.
    if (i0 >= frames - 1) {
      // Past the last frame (the tail of a slowed sound): hold it.
      for (int c = 0; c < channels; ++c) out[i * channels + c] = in[(frames - 1) * channels + c];
      continue;
    }
    double frac = pos - static_cast<double>(i0);
    for (int c = 0; c < channels; ++c) {
      double a = in[i0 * channels + c];
      double b = in[(i0 + 1) * channels + c];
      out[i * channels + c] = static_cast<int16_t>(std::lround(a + (b - a) * frac));
    }
  }
  return out;
}

}  // namespace engine
