// Drawing without a display stays off the GL driver: with no GPU it would be a software
// rasteriser with a compiler of its own, far heavier than the game.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "render/offscreen_fixture.hpp"

namespace {

class OffscreenDeviceTest : public testing_support::OffscreenTest {};

TEST_F(OffscreenDeviceTest, DrawsWithoutLoadingGl) {
  Render();
  std::ifstream maps("/proc/self/maps");
  ASSERT_TRUE(maps) << "needs /proc";
  std::string line;
  int mapped = 0;
  while (std::getline(maps, line)) {
    for (const char* lib : {"libGL.so", "libEGL.so", "libLLVM", "_dri.so"})
      if (line.find(lib) != std::string::npos) {
        ++mapped;
        ADD_FAILURE() << "loaded: " << line;
        break;
      }
  }
  EXPECT_EQ(mapped, 0);
}

}  // namespace
