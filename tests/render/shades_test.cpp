// Large pictures that are one colour across each row (a sky) are filled with vertex
// colour instead of read from their texture: which pictures qualify, and that what the
// player sees is the texture's picture, seamless, however the sprite is turned.

#include "engine/render/shades.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "render/offscreen_fixture.hpp"

using namespace engine;

namespace {

// An RGBA picture whose row y has colour f(y), except where a change is asked for.
struct Picture {
  int w, h;
  std::vector<uint8_t> px;
  Picture(int w_, int h_, const std::function<Color(int)>& f)
      : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 4) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Set(x, y, f(y));
  }
  void Set(int x, int y, Color c) {
    uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    p[0] = static_cast<uint8_t>(std::lround(c.r * 255)),
    p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
    p[2] = static_cast<uint8_t>(std::lround(c.b * 255)),
    p[3] = static_cast<uint8_t>(std::lround(c.a * 255));
  }
  std::vector<Shade> Shades() const { return RowShades(px.data(), w, h, w * 4); }
};

const Color kTop{0.2f, 0.5f, 0.9f}, kMid{0.9f, 0.6f, 0.3f}, kBottom{0.95f, 0.95f, 1.0f};

Color TwoStops(int y, int h) {
  return Color::Lerp(kTop, kBottom, (y + 0.5f) / h);
}
Color ThreeStops(int y, int h) {
  const float t = (y + 0.5f) / h;
  return t < 0.5f ? Color::Lerp(kTop, kMid, t * 2) : Color::Lerp(kMid, kBottom, t * 2 - 1);
}

bool Close(Color a, Color b, float tol = 2.0f / 255) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol &&
         std::fabs(a.b - b.b) <= tol && std::fabs(a.a - b.a) <= tol;
}

TEST(RowShades, GradientsGiveTheirKnotsAndAnythingElseNone) {
  const int h = 300;
  const std::vector<Shade> two = Picture(40, h, [&](int y) { return TwoStops(y, h); }).Shades();
  ASSERT_EQ(two.size(), 2u);
  EXPECT_TRUE(Close(two.front().color, TwoStops(0, h)));
  EXPECT_TRUE(Close(two.back().color, TwoStops(h - 1, h)));
  EXPECT_FLOAT_EQ(two.front().v, 0.5f / h);
  EXPECT_FLOAT_EQ(two.back().v, 1 - 0.5f / h);

  const std::vector<Shade> three = Picture(40, h, [&](int y) { return ThreeStops(y, h); }).Shades();
  ASSERT_GE(three.size(), 3u);
  ASSERT_LE(three.size(), 4u) << "the kink costs a knot or two, the straight runs none";
  // Every row as the texture's filter shows it at its centre.
  for (int y = 0; y < h; ++y)
    ASSERT_TRUE(Close(ShadeAt(three, (y + 0.5f) / h), ThreeStops(y, h), 1.6f / 255)) << "row " << y;
  // Beyond the first and last rows' centres the end colours hold, as a clamped texture's.
  EXPECT_TRUE(Close(ShadeAt(three, -3), three.front().color, 0));
  EXPECT_TRUE(Close(ShadeAt(three, 0), three.front().color, 0));
  EXPECT_TRUE(Close(ShadeAt(three, 7), three.back().color, 0));

  EXPECT_EQ(Picture(5, 1, [](int) { return kMid; }).Shades().size(), 1u) << "a single row";

  struct Case {
    const char* what;
    std::function<void(Picture&)> spoil;
  } cases[] = {
      {"one pixel of another colour in a row", [](Picture& p) { p.Set(17, 120, kMid); }},
      {"one pixel see-through",
       [](Picture& p) {
         p.Set(0, 299, Color{1, 1, 1, 0.5f});
       }},
      {"stripes needing more knots than allowed",
       [](Picture& p) {
         for (int y = 0; y < p.h; y += 8)
           for (int x = 0; x < p.w; ++x) p.Set(x, y, kBottom);
       }},
  };
  for (const Case& c : cases) {
    Picture p(40, h, [&](int y) { return TwoStops(y, h); });
    c.spoil(p);
    EXPECT_TRUE(p.Shades().empty()) << c.what;
  }
  EXPECT_TRUE(RowShades(nullptr, 4, 4, 16).empty());
}

class ShadedSpriteTest : public testing_support::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    camera = AddMainCamera(5);               // 36 pixels per unit on 640x360
    camera->backgroundColor = {1, 0, 1, 1};  // magenta: any seam shows it
  }
  std::string Gradient(const std::string& name, bool threeStops) {
    std::string path = (dataDir / (name + ".svg")).string();
    std::ofstream(path)
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"256\"><defs>"
           "<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"0\" "
           "y2=\"256\"><stop offset=\"0\" stop-color=\"#3380e6\"/>"
        << (threeStops ? "<stop offset=\"0.5\" stop-color=\"#e6994d\"/>" : "")
        << "<stop offset=\"1\" stop-color=\"#f2f2ff\"/></linearGradient></defs>"
           "<rect width=\"16\" height=\"256\" fill=\"url(#g)\"/></svg>";
    return path;
  }
  SpriteDrawer* Sprite(const std::string& art, Vec2 size, float turn = 0, bool flipY = false) {
    SpriteDrawer* s = AddSprite(art, size);
    s->gameObject().transform().SetRotation(Quat::Euler(0, 0, turn));
    s->flipY = flipY;
    return s;
  }
  // The picture's raster as this frame drew it (the sprite's on-screen size).
  Texture* Raster(const SpriteDrawer& s) {
    const Vec2 px = s.size * 36.0f;
    return device->ImageTexture(s.sprite, static_cast<int>(std::ceil(px.x)),
                                static_cast<int>(std::ceil(px.y)));
  }
  Camera* camera = nullptr;
};

TEST_F(ShadedSpriteTest, AGradientLooksAsItsTextureDoesWithoutSeamsTurnedOrFlipped) {
  const std::string art = Gradient("sky3", true);
  struct Case {
    float turn;
    bool flipY;
  } cases[] = {{0, false}, {0, true}, {90, false}, {33, false}, {-150, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "turned " << c.turn << (c.flipY ? ", flipped" : ""));
    SpriteDrawer* s = Sprite(art, {14, 9}, c.turn, c.flipY);
    Render();
    Texture* tex = Raster(*s);
    ASSERT_TRUE(tex);
    ASSERT_EQ(tex->place.page, -1) << "too big for a page";
    ASSERT_FALSE(tex->shades.empty());
    EXPECT_EQ(rt->GetSystem<RenderSystem>().drawCalls(), 1);
    const Image shaded = image;
    // The same frame read from the texture.
    const std::vector<Shade> knots = tex->shades;
    tex->shades.clear();
    Render();
    tex->shades = knots;
    // Pixels of the texture's picture whose neighbours all are too: inside its outline.
    auto isBackground = [](Color c) { return Close(c, {1, 0, 1, 1}, 0); };
    auto inner = [&](int x, int y) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (x + dx < 0 || y + dy < 0 || x + dx >= kW || y + dy >= kH ||
              isBackground(image.At(x + dx, y + dy)))
            return false;
      return true;
    };
    int seams = 0, off = 0, outline = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Color a = shaded.At(x, y), b = image.At(x, y);
        if (isBackground(a) == isBackground(b)) {
          if (!isBackground(a) && !Close(a, b, 3.0f / 255)) ++off;
        } else if (inner(x, y)) {
          ++seams;
        } else {
          ++outline;
        }
      }
    EXPECT_EQ(seams, 0) << "background showing inside the picture";
    EXPECT_EQ(off, 0) << "pixels unlike the texture's";
    // The software renderer fills and copies triangles by rules of their own, so the
    // outline's pixels may fall either way: less than a tenth of its some 1,650.
    EXPECT_LT(outline, 165);
    // Deep inside the outline nothing of the background shows at all.
    int inside = 0;
    for (float t = -3.5f; t <= 3.5f; t += 0.05f)
      for (float u = -6.5f; u <= 6.5f; u += 0.5f) {
        const float a = c.turn * kDeg2Rad;
        inside +=
            Close(AtWorld(u * std::cos(a) - t * std::sin(a), u * std::sin(a) + t * std::cos(a)),
                  {1, 0, 1, 1}, 0);
      }
    EXPECT_EQ(inside, 0);
    rt->DestroyImmediate(&s->gameObject());
  }
}

TEST_F(ShadedSpriteTest, OnlyLargePicturesOfRowColourAreShaded) {
  SpriteDrawer* sky = Sprite(Gradient("sky", false), {16, 10});
  SpriteDrawer* small = Sprite(Gradient("small", false), {2, 3});
  SpriteDrawer* crate = Sprite("art/props/crate.svg", {16, 10});
  Render();
  ASSERT_TRUE(Raster(*sky) && Raster(*small) && Raster(*crate));
  EXPECT_FALSE(Raster(*sky)->shades.empty());
  EXPECT_LE(Raster(*sky)->shades.size(), 4u)
      << "a straight gradient, a few knots for the rasteriser's steps";
  EXPECT_GE(Raster(*small)->place.page, 0);
  EXPECT_TRUE(Raster(*small)->shades.empty()) << "drawn from its page, in the batch around it";
  EXPECT_TRUE(Raster(*crate)->shades.empty());
}

}  // namespace
