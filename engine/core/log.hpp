#pragma once
// One-line diagnostics. Loaders and the engine report bad input here and carry on.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

void Log(LogLevel level, std::string_view message);
inline void LogInfo(std::string_view m) { Log(LogLevel::Info, m); }
inline void LogWarning(std::string_view m) { Log(LogLevel::Warning, m); }
inline void LogError(std::string_view m) { Log(LogLevel::Error, m); }

// Tests capture log lines through a sink; nullptr restores stderr.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void SetLogSink(LogSink sink);
// Lines at Info are dropped unless verbose (the command line's --verbose).
void SetLogVerbose(bool verbose);

}  // namespace engine
