// Screenshots of a level through the executable's own start-up (command line, level
// launch, offscreen drawing), run in this process: the picture file is written, and the
// frame it shows is what a player sees at the level's start (sky above, the first
// level's ground below) and, once its solution is played, the result screen settled.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_device.hpp"
#include "engine/scene/resources.hpp"
#include "game/base/game_config.hpp"
#include "game/game_app.hpp"
#include "game/screens/result_panel.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Color;

constexpr int kW = 1280, kH = 720;

bool Near(Color a, Color b, float tol = 0.08f) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
Color Hex(unsigned rgb) {
  return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f};
}
std::string Rgb(Color c) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", c.r, c.g, c.b);
  return buf;
}

class LevelScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // One folder per case: CTest runs the cases side by side.
    dir = fs::path(::testing::TempDir()) /
          (std::string("level_screenshot_") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Earlier tests may have read other assets under the same names.
    engine::Resources::ClearCache();
  }
  void TearDown() override {
    engine::Resources::ClearCache();
    game::GameConfig::Reload();
  }

  // Runs `ricoshot --headless --level N ... --screenshot FILE` and keeps the frame the
  // picture was drawn from (the app draws it right after its exit step).
  int Run(std::vector<std::string> args, const fs::path& shot) {
    args.insert(args.begin(), "ricoshot");
    for (const char* a : {"--headless", "--data-dir"}) args.push_back(a);
    args.push_back((dir / "data").string());
    args.push_back("--screenshot");
    args.push_back(shot.string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    engine::AppConfig config = game::MakeAppConfig();
    config.onExit = [this](engine::Runtime& rt) {
      std::string err;
      auto device = engine::RenderDevice::CreateOffscreen(kW, kH, &err);
      if (!device || !device->RenderToImage(rt, kW, kH, frame)) ADD_FAILURE() << "no frame: " << err;
      if (engine::Camera* cam = engine::Camera::main()) ground = cam->WorldToScreenPoint({0, -3.1f, 0}).y;
      // Where the result screen's three star places are, wherever the banner left it.
      starPlaces.clear();
      rt.GetSystem<engine::UiSystem>().Layout();
      if (auto* screen = engine::FindFirst<game::ResultPanel>())
        if (engine::Transform* slots = screen->transform().Find("StarSlots"))
          for (engine::Transform* slot : slots->children()) {
            engine::Vec3 c[4];
            slot->gameObject().GetComponent<engine::UiRect>()->GetWorldCorners(c);
            starPlaces.push_back({(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f});
          }
      return 0;
    };
    testing::internal::CaptureStdout();
    int rc = engine::RunApp(static_cast<int>(argv.size()), argv.data(), config);
    out = testing::internal::GetCapturedStdout();
    return rc;
  }
  // The PNG's size from its header; (0, 0) when the file is no PNG.
  static std::pair<int, int> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!in || !std::equal(sig, sig + 8, h)) return {0, 0};
    auto be = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
    return {be(16), be(20)};
  }
  Color At(int x, int y) const { return frame.At(x, y); }

  fs::path dir;
  engine::Image frame;
  float ground = 0;
  std::vector<engine::Vec2> starPlaces;  // screen pixels
  std::string out;
};

TEST_F(LevelScreenshotTest, TheStartShowsSkyAboveAndGroundBelow) {
  const fs::path shot = dir / "level01_start.png";
  ASSERT_EQ(Run({"--level", "1", "--frames", "30"}, shot), 0);
  EXPECT_EQ(PngSize(shot), std::make_pair(kW, kH));
  ASSERT_EQ(frame.width, kW);
  // Sky along the top edge, clear of the ammunition and the pause button.
  for (int x : {kW / 3, kW / 2, 2 * kW / 3}) {
    Color sky = At(x, kH - 6);
    EXPECT_GT(sky.b, 0.85f) << Rgb(sky);
    EXPECT_GT(sky.b, sky.r + 0.2f) << Rgb(sky);
  }
  // The level's grass at its top (world y -3.1), its soil under it, and the scene's
  // earth below the level's ground to the bottom of the screen.
  ASSERT_GT(ground, 60);
  for (int x : {kW / 4, kW / 2, 3 * kW / 4}) {
    EXPECT_TRUE(Near(At(x, static_cast<int>(ground)), Hex(0x6aa84f))) << Rgb(At(x, static_cast<int>(ground)));
    EXPECT_TRUE(Near(At(x + 40, 6), Hex(0x8a5a33))) << Rgb(At(x + 40, 6));
  }
  // Hills of the background fill the band just above the ground somewhere.
  int green = 0;
  for (int x = 0; x < kW; x += 4) {
    Color c = At(x, static_cast<int>(ground) + 30);
    green += c.g > c.b && c.g > c.r;
  }
  EXPECT_GT(green, kW / 4 / 3) << "little of the background's hills behind the ground";
}

TEST_F(LevelScreenshotTest, TheEndShowsTheSettledResultScreen) {
  const fs::path shot = dir / "level01_end.png";
  const std::string solution = std::string(RICOSHOT_ASSETS_DIR) + "/levels/solutions/level01.json";
  ASSERT_EQ(Run({"--level", "1", "--solution", solution}, shot), 0);
  EXPECT_NE(out.find("\"won\":true"), std::string::npos) << out;
  EXPECT_EQ(PngSize(shot), std::make_pair(kW, kH));
  ASSERT_EQ(frame.width, kW);
  // The panel stands in the middle with three gold stars revealed in a row.
  ASSERT_EQ(starPlaces.size(), 3u);
  EXPECT_NEAR(starPlaces[1].x, kW / 2, 2);
  EXPECT_GT(starPlaces[1].y, kH / 2);
  for (engine::Vec2 place : starPlaces) {
    const int x = static_cast<int>(place.x);
    Color star = At(x, static_cast<int>(place.y) - 8);
    EXPECT_GT(star.r, 0.9f) << x << " " << Rgb(star);
    EXPECT_GT(star.g, 0.7f) << x << " " << Rgb(star);
    EXPECT_LT(star.b, 0.4f) << x << " " << Rgb(star);
  }
}

}  // namespace

namespace {

// A shot aimed at the pause button pauses the level, and game time stands still: the
// run must still come to an end and say the level was not won.
TEST_F(LevelScreenshotTest, ASolutionThatPressesPauseEndsUnwon) {
  const fs::path solution = dir / "presses_pause.json";
  std::ofstream(solution) << R"({"stars": 3, "shots": [{"at": 0.3, "aim": [8.2, 4.3]}]})";
  ASSERT_EQ(Run({"--level", "1", "--solution", solution.string()}, dir / "paused.png"), 0);
  EXPECT_NE(out.find("\"won\":false"), std::string::npos) << out;
  EXPECT_NE(out.find("\"ammoLeft\":4"), std::string::npos) << "the press fired nothing: " << out;
}

}  // namespace
