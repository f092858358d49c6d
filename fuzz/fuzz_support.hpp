#pragma once
// What every fuzz target shares: one engine for the whole run on the shipped assets,
// with the log silenced (bad input is the point, and each line would slow the run).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace fuzzing {

inline engine::Runtime& Engine() {
  static std::unique_ptr<engine::Runtime> rt = [] {
    engine::SetLogSink([](engine::LogLevel, std::string_view) {});
    return std::make_unique<engine::Runtime>();
  }();
  return *rt;
}

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzzing
