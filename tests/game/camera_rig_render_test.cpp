// What a player sees through the camera rig, drawn offscreen: the play plane as the
// main camera shows it, deeper layers behind it at their perspective place, nearer ones
// in front, and the rig with the scattered background as a level shows it.

#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/scene/resources.hpp"
#include "render/offscreen_fixture.hpp"

namespace {

using engine::Color;
using testing_support::LogCapture;

const std::string kData = std::string(RICOSHOT_TEST_DATA_DIR) + "/game/cameras/";
const Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kBlack{0, 0, 0};

class RigRenderTest : public testing_support::OffscreenTest {
 protected:
  void Load(const std::string& file) {
    engine::Resources::ClearCache();
    LogCapture log;
    auto err = rt->LoadSceneNow(kData + file);
    ASSERT_FALSE(err) << *err;
    Frames(2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  }
};

TEST_F(RigRenderTest, DeeperLayersBehindThePlaneAndNearerOnesInFront) {
  Load("parallax_pixels.json");
  Render();
  Save("camera_parallax_pixels.png");
  // The camera sits at (0, 0, -10), ten units before the play plane.
  EXPECT_COLOR(AtWorld(-1.5f, 1.5f), kRed);
  // 20 units away, (8, 4) shows where (4, 2) of the play plane is; the main camera
  // does not draw it at its own place.
  EXPECT_COLOR(AtWorld(4, 2), kBlue);
  EXPECT_COLOR(AtWorld(5.5f, 3.5f), kBlack) << "beyond the deep square's perspective edge";
  EXPECT_COLOR(AtWorld(8, 4), kBlack);
  // A deep square inside the red one stays hidden behind the plane.
  EXPECT_COLOR(AtWorld(0, -1), kRed);
  // Five units away a quarter-size square shows twice as large, drawn over the plane.
  EXPECT_COLOR(AtWorld(1, 0), kGreen);
  EXPECT_COLOR(AtWorld(1.4f, 0.4f), kGreen);
  EXPECT_COLOR(AtWorld(1.6f, 0.6f), kRed);
}

TEST_F(RigRenderTest, LevelBackdropReadsSkyHillsTreesBehindThePlay) {
  Load("rig_scene.json");
  Render();
  Save("camera_rig_scene.png");
  EXPECT_COLOR(AtWorld(-6, -2.7f), Color(0x22 / 255.f, 0x22 / 255.f, 0x22 / 255.f)) << "the shooter";
  EXPECT_COLOR(AtWorld(0, -4.5f), Color(0x6b / 255.f, 0x4f / 255.f, 0x3a / 255.f)) << "the ground";
  Color sky = image.At(kW / 2, kH - 4);
  EXPECT_GT(sky.b, 0.85f);
  EXPECT_GT(sky.b, sky.r);
  // Hills and trees fill the band just above the ground; the sky rules above it.
  Color hillGreen{0x9f / 255.f, 0xc7 / 255.f, 0xa8 / 255.f}, nearGreen{0x73 / 255.f, 0xa7 / 255.f, 0x7f / 255.f};
  int ground = static_cast<int>(engine::Camera::main()->WorldToScreenPoint({0, -3.7f, 0}).y);
  int band = kH / 8;
  EXPECT_GT(CountNear(0, ground, kW, ground + band, hillGreen, 0.05f), kW * band / 20) << "far hills";
  EXPECT_GT(CountNear(0, ground, kW, ground + band, nearGreen, 0.05f), kW * band / 10) << "near hills";
  Color treeGreen{0x4f / 255.f, 0x9a / 255.f, 0x5b / 255.f};
  EXPECT_GT(CountNear(0, ground, kW, ground + 2 * band, treeGreen, 0.05f), 200) << "trees";
  EXPECT_EQ(CountNear(0, kH - band, kW, kH, nearGreen, 0.05f), 0) << "no hills in the sky";
}

}  // namespace
