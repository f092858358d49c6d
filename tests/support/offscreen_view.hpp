#pragma once
// An offscreen drawing target for tests that look at what a player sees: a fixture
// derives from it beside its runtime fixture, opens it after the runtime exists and
// closes it before the runtime goes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/input/input.hpp"
#include "engine/render/render_device.hpp"

namespace testing_support {

class OffscreenView {
 protected:
  // Sets the screen size the input layer and cameras use, and makes the target.
  ::testing::AssertionResult OpenView(int width, int height) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Input::SetScreenSize(width, height);
    std::string err;
    device = engine::RenderDevice::CreateOffscreen(width, height, &err);
    if (!device) return ::testing::AssertionFailure() << err;
    return ::testing::AssertionSuccess();
  }
  void CloseView() { device.reset(); }

  // Saves the last picture where a person can look at it; returns the path.
  std::string SavePicture(const std::string& name) {
    std::string path = ::testing::TempDir() + name;
    EXPECT_TRUE(image.SavePng(path));
    std::printf("picture: %s\n", path.c_str());
    return path;
  }

  std::shared_ptr<engine::RenderDevice> device;
  engine::Image image;
};

}  // namespace testing_support
