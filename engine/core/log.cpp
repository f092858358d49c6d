/*
 * Hands each message to the installed sink whatever its level, or prints to stderr, where alone
 * the verbose flag counts.
 */
#include "engine/core/log.hpp"

#include <cstdio>

namespace engine {
namespace {
LogSink& Sink() {
  static LogSink sink;
  return sink;
}
bool g_verbose = false;
}  // namespace

void SetLogSink(LogSink sink) { Sink() = std::move(sink); }
void SetLogVerbose(bool verbose) { g_verbose = verbose; }

void Log(LogLevel level, std::string_view message) {
  if (Sink()) {
    Sink()(level, message);
    return;
  }
  if (level == LogLevel::Info && !g_verbose) return;
  const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
  // The precision is needed because a string_view may lack a terminating null.
  std::fprintf(stderr, "ricoshot: %s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

}  // namespace engine
