// A framed picture stretched over a long rectangle: with a border its frame keeps the
// width it was drawn with on every side; without one it stretches with the picture.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_rect.hpp"
#include "render/offscreen_fixture.hpp"

using namespace engine;

namespace {

class UiImageTest : public testing_support::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    AddMainCamera();
    canvas = rt->CreateObject("Canvas");
    canvas->AddComponent<Canvas>();  // 1280x720 units on 640x360 pixels: 2 units a pixel
    // 100x100: a black frame 20 wide around white.
    frame = (dataDir / "frame.svg").string();
    std::ofstream(frame) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                            "<rect width=\"100\" height=\"100\" fill=\"#000\"/>"
                            "<rect x=\"20\" y=\"20\" width=\"60\" height=\"60\" fill=\"#fff\"/></svg>";
  }
  UiImage* Image(Vec2 size, float border) {
    Object* o = rt->CreateObject("Panel", &canvas->transform());
    auto* r = o->AddComponent<UiRect>();
    r->sizeDelta = size;
    auto* img = o->AddComponent<UiImage>();
    img->sprite = frame;
    img->border = border;
    return img;
  }
  // Dark pixels in from each side of the centred rectangle, along its middle lines.
  struct Widths {
    int left, right, bottom, top;
  };
  Widths FrameWidths(Vec2 sizeUnits) {
    const int w = static_cast<int>(sizeUnits.x / 2), h = static_cast<int>(sizeUnits.y / 2);
    const int x0 = (kW - w) / 2, y0 = (kH - h) / 2, mx = kW / 2, my = kH / 2;
    auto dark = [&](int x, int y) { return image.At(x, y).r < 0.5f; };
    Widths out{};
    for (int x = x0; x < mx && dark(x, my); ++x) ++out.left;
    for (int x = x0 + w - 1; x > mx && dark(x, my); --x) ++out.right;
    for (int y = y0; y < my && dark(mx, y); ++y) ++out.bottom;
    for (int y = y0 + h - 1; y > my && dark(mx, y); --y) ++out.top;
    return out;
  }
  Object* canvas = nullptr;
  std::string frame;
};

TEST_F(UiImageTest, ABorderKeepsTheFrameAsDrawnHoweverTheRectangleIsStretched) {
  struct Case {
    Vec2 size;
    float border;
    Widths expect;  // in screen pixels, 2 units each
  } cases[] = {
      {{800, 200}, 0, {80, 80, 20, 20}},    // stretched whole: 8 times across, twice up
      {{800, 200}, 30, {10, 10, 10, 10}},   // the frame's 20 units on every side
      {{150, 600}, 30, {10, 10, 10, 10}},   // upright alike
      {{800, 200}, 100, {10, 10, 10, 10}},  // a border past the middle is the half picture
      // Narrower than two borders: 30 squeezed into 20 all round, the frame with it.
      {{40, 200}, 30, {7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << ", border " << c.border);
    UiImage* img = Image(c.size, c.border);
    Render();
    const Widths got = FrameWidths(c.size);
    EXPECT_NEAR(got.left, c.expect.left, 1);
    EXPECT_NEAR(got.right, c.expect.right, 1);
    EXPECT_NEAR(got.bottom, c.expect.bottom, 1);
    EXPECT_NEAR(got.top, c.expect.top, 1);
    EXPECT_COLOR(image.At(kW / 2, kH / 2), Color(1, 1, 1));
    rt->DestroyImmediate(&img->gameObject());
  }
}

}  // namespace
