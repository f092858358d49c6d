/*
 * Static clock calls act on the state of whichever runtime is current, looked up afresh on each
 * call, so one must be current beforehand. Setters with a lower bound clamp before storing, and
 * readers see the new value at once.
 */
#include "engine/core/time.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"

namespace engine {

namespace {
TimeState& T() { return Runtime::Current().time(); }
// Below this a physics step would stall the frame; slow motion never needs less.
constexpr float kMinStep = 0.0001f;
}  // namespace

float Time::timeScale() { return T().timeScale; }
// With the bound as first argument, a NaN scale compares false and is stored as 0.
void Time::SetTimeScale(float scale) { T().timeScale = std::max(0.0f, scale); }
float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) { T().fixedDeltaTime = std::max(kMinStep, seconds); }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) { T().maximumDeltaTime = std::max(0.001f, seconds); }
double Time::time() { return T().time; }
double Time::realtimeSinceStartup() { return T().realTime; }
long long Time::frameCount() { return T().frameCount; }
int Time::targetFrameRate() { return T().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }

}  // namespace engine
