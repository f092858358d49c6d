// Synthesises every sound effect of the game into 16-bit mono WAV files.
//   soundgen OUT_DIR        (the build runs it as `soundgen assets/sounds`)
// Each sound is a few lines of plain synthesis so that it can be tuned by ear and
// remade exactly: the noise comes from a fixed-seed generator, so the output is the
// same on every machine.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

using Samples = std::vector<double>;

struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
  double Next() {  // white noise in [-1, 1]
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<double>(s) / 2147483648.0 - 1.0;
  }
};

Samples Make(double seconds, const std::function<double(double t, int i)>& f) {
  Samples out(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < out.size(); ++i) out[i] = f(static_cast<double>(i) / kRate, static_cast<int>(i));
  return out;
}

// One-pole low-pass over a whole buffer; cutoff may follow time.
void LowPass(Samples& s, const std::function<double(double t)>& cutoff) {
  double y = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double fc = cutoff(static_cast<double>(i) / kRate);
    double a = 1.0 - std::exp(-kTau * fc / kRate);
    y += a * (s[i] - y);
    s[i] = y;
  }
}

// Two-pole resonator (band-pass) at f with bandwidth bw: a formant of a voice.
Samples Resonate(const Samples& in, const std::function<double(double t)>& f, double bw) {
  Samples out(in.size());
  double y1 = 0, y2 = 0;
  double r = std::exp(-M_PI * bw / kRate);
  for (size_t i = 0; i < in.size(); ++i) {
    double c = 2 * r * std::cos(kTau * f(static_cast<double>(i) / kRate) / kRate);
    double y = (1 - r) * in[i] + c * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    out[i] = y;
  }
  return out;
}

void Mix(Samples& into, const Samples& add, double gain = 1.0, double at = 0) {
  size_t off = static_cast<size_t>(at * kRate);
  if (into.size() < off + add.size()) into.resize(off + add.size(), 0.0);
  for (size_t i = 0; i < add.size(); ++i) into[off + i] += add[i] * gain;
}

// Short fades keep clicks out of the ends (not for loops, which must join up); then the
// peak is set to -1 dBFS.
void Finish(Samples& s, bool loop) {
  size_t fade = loop ? 0 : std::min<size_t>(s.size() / 4, kRate / 500);
  for (size_t i = 0; i < fade; ++i) {
    double g = static_cast<double>(i) / fade;
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
  double peak = 1e-9;
  for (double v : s) peak = std::max(peak, std::fabs(v));
  double g = 0.891 / peak;
  for (double& v : s) v *= g;
}

bool WriteWav(const std::filesystem::path& file, Samples s) {
  Finish(s, file.stem().string().ends_with("_loop"));
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (double v : s) {
    auto q = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    out.write(reinterpret_cast<const char*>(&q), 2);
  }
  return static_cast<bool>(out);
}

double Env(double t, double attack, double decay) {
  return (t < attack ? t / attack : 1.0) * std::exp(-(t > attack ? t - attack : 0) / decay);
}

// --- the sounds -------------------------------------------------------------------

Samples Shot() {
  Noise n(11);
  Samples crack = Make(0.35, [&](double t, int) { return n.Next() * Env(t, 0.001, 0.035); });
  LowPass(crack, [](double t) { return 9000 * std::exp(-t / 0.08) + 600; });
  Samples thump = Make(0.3, [](double t, int) {
    return std::sin(kTau * (95 * t - 60 * t * t)) * Env(t, 0.002, 0.06);
  });
  Mix(crack, thump, 0.9);
  return crack;
}

Samples NoAmmo() {
  auto click = [](double t, int) { return std::sin(kTau * 2600 * t) * Env(t, 0.0005, 0.006); };
  Samples s = Make(0.05, click);
  Mix(s, Make(0.05, click), 0.7, 0.07);
  Noise n(5);
  Mix(s, Make(0.03, [&](double t, int) { return n.Next() * Env(t, 0.0005, 0.004); }), 0.5, 0.07);
  return s;
}

Samples Ricochet() {
  Noise n(7);
  double phase = 0;
  Samples whine = Make(0.55, [&](double t, int) {
    double f = 900 + 1800 * std::exp(-t / 0.12) + 40 * std::sin(kTau * 28 * t);
    phase += kTau * f / kRate;
    return std::sin(phase) * Env(t, 0.003, 0.16);
  });
  Samples tick = Make(0.04, [&](double t, int) { return n.Next() * Env(t, 0.0005, 0.008); });
  Mix(whine, tick, 0.8);
  return whine;
}

Samples CrateBreak() {
  Noise n(23);
  Samples s(static_cast<size_t>(0.6 * kRate), 0.0);
  const double at[] = {0.0, 0.035, 0.09, 0.16, 0.24};
  for (int k = 0; k < 5; ++k) {
    Samples crack = Make(0.25, [&](double t, int) { return n.Next() * Env(t, 0.001, 0.03 + 0.01 * k); });
    Samples wood = Resonate(crack, [k](double) { return 420.0 + 170 * k; }, 160);
    Mix(s, wood, 1.0 - 0.15 * k, at[k]);
    Mix(s, crack, 0.12, at[k]);
  }
  return s;
}

Samples Explosion() {
  Noise n(31);
  Samples rumble = Make(1.6, [&](double t, int) { return n.Next() * Env(t, 0.004, 0.35); });
  LowPass(rumble, [](double t) { return 2500 * std::exp(-t / 0.15) + 140; });
  Samples boom = Make(0.8, [](double t, int) {
    return std::sin(kTau * (55 * t - 12 * t * t)) * Env(t, 0.003, 0.25);
  });
  Mix(rumble, boom, 0.8);
  return rumble;
}

// A cartoon "aah!": a buzzy source gliding down in pitch through two vowel formants.
Samples Scream(double startHz, double endHz, double seconds, double f1, double f2, uint32_t seed) {
  Noise n(seed);
  double phase = 0;
  Samples src = Make(seconds, [&](double t, int) {
    double u = t / seconds;
    double f = startHz + (endHz - startHz) * u * u + 18 * std::sin(kTau * 7 * t);
    phase += f / kRate;
    phase -= std::floor(phase);
    double saw = 2 * phase - 1;
    double amp = Env(t, 0.03, seconds * 0.55) * (u > 0.85 ? (1 - u) / 0.15 : 1.0);
    return (saw + 0.08 * n.Next()) * amp;
  });
  Samples a = Resonate(src, [f1](double t) { return f1 + 60 * t; }, 110);
  Samples b = Resonate(src, [f2](double t) { return f2 - 120 * t; }, 160);
  Mix(a, b, 0.6);
  return a;
}

Samples Hit(double hz, uint32_t seed) {
  Noise n(seed);
  Samples s = Make(0.22, [&](double t, int) {
    return std::sin(kTau * (hz * t - hz * 0.6 * t * t)) * Env(t, 0.001, 0.05) +
           0.35 * n.Next() * Env(t, 0.0005, 0.012);
  });
  LowPass(s, [](double) { return 2200.0; });
  return s;
}

Samples Click() {
  return Make(0.06, [](double t, int) {
    return (std::sin(kTau * 1700 * t) + 0.4 * std::sin(kTau * 3400 * t)) * Env(t, 0.0008, 0.012);
  });
}

Samples Star() {
  // A bright two-note chime: E6 then B6, each with a soft octave above.
  auto bell = [](double hz) {
    return Make(0.7, [hz](double t, int) {
      return (std::sin(kTau * hz * t) + 0.35 * std::sin(kTau * 2 * hz * t) +
              0.12 * std::sin(kTau * 3.01 * hz * t)) *
             Env(t, 0.004, 0.22);
    });
  };
  Samples s = bell(1318.5);
  Mix(s, bell(1975.5), 0.8, 0.07);
  return s;
}

Samples Splash() {
  Noise n(41);
  Samples s = Make(0.7, [&](double t, int) { return n.Next() * Env(t, 0.01, 0.18); });
  return Resonate(s, [](double t) { return 900 - 500 * t; }, 700);
}

// A thunderclap: a sharp crack, then a long rolling rumble that swells and fades in
// uneven waves.
Samples Thunder(double rollHz, double seconds, uint32_t seed) {
  Noise n(seed);
  Samples crack = Make(0.35, [&](double t, int) { return n.Next() * Env(t, 0.002, 0.06); });
  LowPass(crack, [](double t) { return 5000 - 9000 * t; });
  Samples roll = Make(seconds, [&](double t, int) {
    const double waves = 0.55 + 0.45 * std::sin(kTau * (1.3 * t + 0.4 * t * t));
    return n.Next() * Env(t, 0.08, seconds / 3.5) * waves;
  });
  LowPass(roll, [rollHz](double t) { return rollHz + 400 * std::exp(-t / 0.3); });
  Mix(roll, crack, 0.9);
  return roll;
}

Samples RainLoop() {
  // Two seconds of steady rain that loop seamlessly: soft hiss with scattered drops.
  Noise n(81);
  Samples hiss = Make(2.0, [&](double t, int) { return n.Next() * 0.5; });
  LowPass(hiss, [](double) { return 3200; });
  Noise d(82);
  Samples drops = Make(2.0, [&](double t, int i) {
    // A drop every ~23 ms at a pseudo-random phase, each a tiny decaying tick.
    const int slot = i / 1000;
    const double local = (i % 1000) / static_cast<double>(kRate);
    const double pitch = 1800 + 900 * std::fabs(std::sin(slot * 12.9898));
    return std::sin(kTau * pitch * local) * std::exp(-local / 0.004) * (0.5 + 0.5 * std::sin(slot * 78.233));
  });
  Mix(hiss, drops, 0.35);
  return hiss;
}

Samples WindGust() {
  // A whoosh: band-passed noise whose pitch and loudness rise and fall with the gust.
  Noise n(91);
  Samples s = Make(1.6, [&](double t, int) {
    const double swell = std::sin(M_PI * t / 1.6);
    return n.Next() * swell * swell;
  });
  return Resonate(s, [](double t) { return 350 + 450 * std::sin(M_PI * t / 1.6); }, 260);
}

Samples PortalWhoosh() {
  // A short zip: a sine sweeping up an octave and a half with a swish of airy noise.
  Noise n(97);
  double phase = 0;
  Samples s = Make(0.45, [&](double t, int) {
    const double f = 300 * std::exp(t * 2.4);
    phase += kTau * f / kRate;
    return std::sin(phase) * Env(t, 0.02, 0.12) * (0.8 + 0.2 * std::sin(kTau * 30 * t));
  });
  Samples air = Make(0.45, [&](double t, int) { return n.Next() * Env(t, 0.04, 0.1); });
  Mix(s, Resonate(air, [](double t) { return 900 + 2400 * t; }, 500), 1.5);
  return s;
}

Samples GravitySwitch() {
  // A heavy "wub": a low tone bending down, with a wobble, and a soft click at its start.
  double phase = 0;
  Samples s = Make(0.7, [&](double t, int) {
    const double f = 180 - 90 * t + 12 * std::sin(kTau * 9 * t);
    phase += kTau * f / kRate;
    return (std::sin(phase) + 0.3 * std::sin(2 * phase)) * Env(t, 0.01, 0.25);
  });
  Mix(s, Make(0.02, [](double t, int) { return std::sin(kTau * 1800 * t) * Env(t, 0.0005, 0.004); }), 0.5);
  return s;
}

Samples SawLoop() {
  // One second of a whirring blade that loops seamlessly (whole cycles of every part).
  Noise n(53);
  Samples s = Make(1.0, [&](double t, int) {
    return 0.6 * std::sin(kTau * 220 * t) + 0.3 * std::sin(kTau * 440 * t) * (0.6 + 0.4 * std::sin(kTau * 12 * t)) +
           0.15 * n.Next();
  });
  return s;
}

Samples SawGrind() {
  // A blade biting: a bright rasp at the tooth rate, falling in pitch as it slows.
  Noise n(57);
  Samples s = Make(0.45, [&](double t, int) {
    const double teeth = 0.5 + 0.5 * std::sin(kTau * (180 * t - 60 * t * t));
    return (0.5 * std::sin(kTau * (660 * t - 200 * t * t)) + 0.6 * n.Next() * teeth) * Env(t, 0.004, 0.16);
  });
  LowPass(s, [](double t) { return 6000 - 5000 * t; });
  return s;
}

Samples ButtonPress() {
  // A heavy plate going down: a low knock, then a short metallic latch.
  Samples knock = Make(0.25, [](double t, int) {
    return std::sin(kTau * (150 * t - 120 * t * t)) * Env(t, 0.002, 0.05);
  });
  Samples latch = Make(0.12, [](double t, int) {
    return (std::sin(kTau * 1250 * t) + 0.5 * std::sin(kTau * 2630 * t)) * Env(t, 0.001, 0.02);
  });
  Mix(knock, latch, 0.5, 0.06);
  return knock;
}

Samples BallPop() {
  // A rubber ball bursting: a sharp pop and a hiss of escaping air.
  Noise n(59);
  Samples pop = Make(0.5, [&](double t, int) { return n.Next() * Env(t, 0.0005, 0.012); });
  Samples hiss = Make(0.5, [&](double t, int) { return n.Next() * Env(t, 0.01, 0.12); });
  LowPass(pop, [](double) { return 7000.0; });
  Mix(pop, Resonate(hiss, [](double t) { return 3200 - 1500 * t; }, 1800), 0.35, 0.01);
  return pop;
}

Samples CannonShot() {
  // A heavy barrel: a deep falling boom under a short blast of low noise.
  Noise n(67);
  Samples blast = Make(0.9, [&](double t, int) { return n.Next() * Env(t, 0.002, 0.09); });
  LowPass(blast, [](double t) { return 1800 * std::exp(-t / 0.1) + 220; });
  Samples boom = Make(0.9, [](double t, int) {
    return std::sin(kTau * (70 * t - 25 * t * t)) * Env(t, 0.003, 0.18);
  });
  Mix(blast, boom, 0.9);
  return blast;
}

Samples GunPop() {
  // A small scenery gun: a bright crack with a short metallic ring.
  Noise n(73);
  Samples crack = Make(0.3, [&](double t, int) { return n.Next() * Env(t, 0.0008, 0.02); });
  LowPass(crack, [](double t) { return 7000 * std::exp(-t / 0.05) + 900; });
  Mix(crack, Resonate(crack, [](double) { return 1900.0; }, 260), 0.3);
  return crack;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen OUT_DIR\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  struct Out {
    const char* name;
    Samples samples;
  };
  std::vector<Out> all = {
      {"shot", Shot()},
      {"no_ammo", NoAmmo()},
      {"ricochet", Ricochet()},
      {"crate_break", CrateBreak()},
      {"explosion", Explosion()},
      {"scream_1", Scream(720, 380, 0.75, 850, 1250, 61)},
      {"scream_2", Scream(640, 300, 0.9, 750, 1150, 62)},
      {"scream_3", Scream(880, 520, 0.6, 950, 1400, 63)},
      {"scream_4", Scream(560, 260, 0.85, 700, 1100, 64)},
      {"hit_1", Hit(140, 71)},
      {"hit_2", Hit(110, 72)},
      {"hit_3", Hit(170, 73)},
      {"click", Click()},
      {"star", Star()},
      {"splash", Splash()},
      {"saw_loop", SawLoop()},
      {"saw_grind", SawGrind()},
      {"button_press", ButtonPress()},
      {"ball_pop", BallPop()},
      {"thunder_1", Thunder(160, 2.8, 101)},
      {"thunder_2", Thunder(120, 3.4, 102)},
      {"rain_loop", RainLoop()},
      {"wind_gust", WindGust()},
      {"cannon_shot", CannonShot()},
      {"gun_pop", GunPop()},
      {"portal_whoosh", PortalWhoosh()},
      {"gravity_switch", GravitySwitch()},
  };
  for (auto& o : all) {
    auto file = dir / (std::string(o.name) + ".wav");
    if (!WriteWav(file, o.samples)) {
      std::fprintf(stderr, "soundgen: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  std::printf("soundgen: wrote %zu sounds to %s\n", all.size(), dir.string().c_str());
  return 0;
}
