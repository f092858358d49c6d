// SVG pictures: their size read from the file's attributes, and rasters made at the
// size they are drawn (stretched sprites, tiles, pictures larger than the screen).

#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "engine/render/svg_source.hpp"
#include "render/offscreen_fixture.hpp"

using namespace engine;

namespace {

struct SizeCase {
  const char* root;  // the <svg ...> element's attributes
  float width, height;
};

TEST(SvgSize, ComesFromWidthHeightAndViewBox) {
  const SizeCase cases[] = {
      {R"(width="128" height="64")", 128, 64},
      {R"(width="128px" height="64px" viewBox="0 0 10 10")", 128, 64},  // own size wins over the box
      {R"(viewBox="0 0 300 100")", 300, 100},
      {R"(viewBox="-5,-5,40,20")", 40, 20},
      {R"(width="100%" height="100%" viewBox="0 0 16 256")", 16, 256},  // relative: the box
      {R"(width="80" viewBox="0 0 40 20")", 80, 40},                    // one side: the box's shape
      {R"(height="30" viewBox="0 0 40 20")", 60, 30},
      {R"(width="72pt" height="1in")", 96, 96},
      {R"(width="25.4mm" height="2.54cm")", 96, 96},
  };
  for (const SizeCase& c : cases) {
    std::string text = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + c.root + "><rect/></svg>";
    SvgSize s = ReadSvgSize(text);
    ASSERT_TRUE(s.ok) << c.root << ": " << s.problem;
    EXPECT_NEAR(s.width, c.width, 0.01f) << c.root;
    EXPECT_NEAR(s.height, c.height, 0.01f) << c.root;
  }
}

TEST(SvgSize, BadDocumentsSayWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "XML"},
      {"<svg width=\"10\" height=\"10\"", "XML"},
      {"<html width=\"10\" height=\"10\"/>", "<svg>"},
      {"<svg/>", "no size"},
      {"<svg width=\"-4\" height=\"-4\"/>", "no size"},
      {"<svg width=\"10\"/>", "width only"},
      {"<svg width=\"1e40\" height=\"4\"/>", "height only"},  // not a finite float
      {"<svg width=\"10\" height=\"10em\"/>", "width only"},
  };
  for (const auto& [text, why] : cases) {
    SvgSize s = ReadSvgSize(text);
    EXPECT_FALSE(s.ok) << text;
    EXPECT_NE(s.problem.find(why), std::string::npos) << text << " -> " << s.problem;
  }
}

TEST(SvgSize, ResizedDocumentStretchesItsBoxToThePixels) {
  const char* text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64"/></svg>)";
  std::string sized = SvgAtPixelSize(text, 300, 20);
  SvgSize s = ReadSvgSize(sized);
  ASSERT_TRUE(s.ok) << s.problem;
  EXPECT_EQ(s.width, 300);
  EXPECT_EQ(s.height, 20);
  EXPECT_NE(sized.find("viewBox=\"0 0 64 64\""), std::string::npos) << sized;
  EXPECT_NE(sized.find("preserveAspectRatio=\"none\""), std::string::npos) << sized;
  EXPECT_EQ(sized.find("<rect width=\"300\""), std::string::npos) << "only the root is resized";
  EXPECT_TRUE(SvgAtPixelSize("<svg/>", 10, 10).empty());
  EXPECT_TRUE(SvgAtPixelSize(text, 0, 10).empty());
}

class SvgRasterTest : public testing_support::OffscreenTest {
 protected:
  const std::string kHalf = std::string(RICOSHOT_TEST_DATA_DIR) + "/render/half.svg";  // red left, blue right

  void SetUp() override {
    OffscreenTest::SetUp();
    AddMainCamera(5);  // 36 pixels per unit on 640x360
  }
  SpriteDrawer* Sprite(Vec2 size, Vec3 pos = {}) { return AddSprite(kHalf, size, pos); }
  // The one raster of the picture: its size in pixels.
  std::pair<int, int> OnlyRaster() {
    long long px = device->imagePixels();
    Texture* t = device->ImageTexture(kHalf, last_.first, last_.second);
    EXPECT_TRUE(t);
    EXPECT_EQ(px, t ? static_cast<long long>(t->width) * t->height : -1) << "one raster only";
    return t ? std::make_pair(t->width, t->height) : std::make_pair(0, 0);
  }
  std::pair<int, int> last_;
};

TEST_F(SvgRasterTest, StretchedSpriteIsRasterisedAtItsDrawnSizeOnEachSide) {
  Sprite({10, 0.5f});  // 360 x 18 pixels on screen, from a square picture
  Render();
  last_ = {360, 18};
  auto [w, h] = OnlyRaster();
  EXPECT_GE(w, 360);
  EXPECT_LT(w, 360 * 1.2);  // the next quarter-octave step at most
  EXPECT_GE(h, 18);
  EXPECT_LT(h, 18 * 1.2);
  EXPECT_COLOR(AtWorld(-3, 0), Color(1, 0, 0));
  EXPECT_COLOR(AtWorld(3, 0), Color(0, 0, 1));
}

TEST_F(SvgRasterTest, RepeatingMaterialIsRasterisedPerTile) {
  SpriteDrawer* s = Sprite({16, 2});
  s->material.textureScale = {8, 1};  // eight tiles of 2 x 2 units, 72 pixels each
  Render();
  last_ = {72, 72};
  auto [w, h] = OnlyRaster();
  EXPECT_GE(w, 72);
  EXPECT_LT(w, 72 * 1.2);
  EXPECT_GE(h, 72);
  EXPECT_LT(h, 72 * 1.2);
  // Each tile is red then blue: left and right quarters of the first two tiles.
  EXPECT_COLOR(AtWorld(-7.5f, 0), Color(1, 0, 0));
  EXPECT_COLOR(AtWorld(-6.5f, 0), Color(0, 0, 1));
  EXPECT_COLOR(AtWorld(-5.5f, 0), Color(1, 0, 0));
  EXPECT_COLOR(AtWorld(7.5f, 0), Color(0, 0, 1));
}

TEST_F(SvgRasterTest, PictureLargerThanTheScreenGetsTheScreensPixelsAtMost) {
  Sprite({400, 100});  // 14400 x 3600 pixels if drawn at full detail
  Render();
  long long px = device->imagePixels();
  EXPECT_LE(px, static_cast<long long>(kW * kH));
  EXPECT_GT(px, static_cast<long long>(kW * kH / (1.2 * 1.2))) << "within a step of it";
  // Near the screen's edges: the seam is stretched 36 times, and a software renderer's
  // texture coordinates over so large a quad are only good to a few texels.
  EXPECT_COLOR(AtWorld(-8, 0), Color(1, 0, 0));
  EXPECT_COLOR(AtWorld(8, 0), Color(0, 0, 1));
}

TEST_F(SvgRasterTest, SizesNoLongerDrawnAreFreed) {
  SpriteDrawer* s = Sprite({2, 2});
  Render();
  long long small = device->imagePixels();
  s->size = {8, 8};
  for (int i = 0; i < 200; ++i) Render();  // long enough for the small one to go
  long long big = device->imagePixels();
  EXPECT_GT(big, small * 4) << "the large raster is there";
  Texture* t = device->ImageTexture(kHalf, 288, 288);
  ASSERT_TRUE(t);
  EXPECT_EQ(big, static_cast<long long>(t->width) * t->height) << "the small raster was freed";
  // The sprite drawn small again is rasterised anew and still draws right.
  s->size = {2, 2};
  Render();
  EXPECT_COLOR(AtWorld(-0.5f, 0), Color(1, 0, 0));
  EXPECT_COLOR(AtWorld(0.5f, 0), Color(0, 0, 1));
}

TEST_F(SvgRasterTest, BrokenSvgIsReportedWithTheFileAndReason) {
  testing_support::LogCapture log;
  std::string bad = testing::TempDir() + "/no_size.svg";
  FILE* f = std::fopen(bad.c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"4\"/></svg>", f);
  std::fclose(f);
  SpriteDrawer* s = Sprite({2, 2});
  s->sprite = bad;
  Render();
  Render();
  int lines = 0;
  for (auto& l : log.lines)
    if (l.find("no_size.svg") != std::string::npos) {
      ++lines;
      EXPECT_NE(l.find("no size"), std::string::npos) << l;
    }
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(ImageNaturalSize(bad), Vec2{}) ;
}

}  // namespace
