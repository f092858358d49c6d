#pragma once
// A fresh engine per test: its own runtime, a temporary data folder, the real assets.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/storage/settings_store.hpp"

namespace testing_support {

inline std::filesystem::path MakeTempDir(const std::string& tag) {
  auto base = std::filesystem::temp_directory_path() /
              ("ricoshot-test-" + tag + "-" + std::to_string(::getpid()) + "-" +
               std::to_string(reinterpret_cast<uintptr_t>(&tag) & 0xffff));
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  return base;
}

// Captures log lines for the length of a test.
class LogCapture {
 public:
  LogCapture() {
    engine::SetLogSink([this](engine::LogLevel l, std::string_view m) { lines.emplace_back(m); });
  }
  ~LogCapture() { engine::SetLogSink(nullptr); }
  bool Contains(std::string_view needle) const {
    for (auto& l : lines)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    rt = std::make_unique<engine::Runtime>();
    rt->StartServices();  // as the app shell does before its first frame
    rt->settings().Open(dataDir);
    engine::Time::SetFixedDeltaTime(0.01f);
  }
  void TearDown() override {
    rt.reset();
    std::filesystem::remove_all(dataDir);
  }
  // Runs n frames of fixed length (deterministic).
  void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) rt->Frame(dt);
  }
  std::filesystem::path dataDir;
  std::unique_ptr<engine::Runtime> rt;
};

}  // namespace testing_support
