/*
 * One function-local log gathers the events, Tick adds three timed entries, and registration
 * covers both behaviours.
 */
#include "core/recorder.hpp"

namespace coretest {

std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

engine::Sequence Recorder::Tick() {
  for (int i = 0; i < 3; ++i) {
    co_await engine::WaitSeconds{1.0f};
    Log("tick");
  }
}

RICO_REGISTER(Recorder)
RICO_REGISTER(Tunables)

}  // namespace coretest
