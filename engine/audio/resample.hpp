#pragma once
// Pitch by resampling: the mixer plays chunks at one rate, so a sound at pitch p is the
// clip read p times as fast. Linear interpolation is enough for short effects played
// within an octave or two of their own pitch.

#include <cstdint>
#include <vector>

namespace engine {

// Interleaved samples with `channels` per frame; the result has round(frames / pitch)
// frames (at least one for a non-empty input). pitch must be > 0.
std::vector<int16_t> Resample(const std::vector<int16_t>& in, int channels, double pitch);

}  // namespace engine
