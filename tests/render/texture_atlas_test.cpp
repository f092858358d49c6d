// Small pictures share texture pages: where they go, how their room comes back, and that
// a picture drawn from a page looks as it did from a texture of its own, in fewer draws.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "engine/render/line_drawer.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "engine/render/texture_atlas.hpp"
#include "render/offscreen_fixture.hpp"

using namespace engine;

namespace {

// Overlap of two pictures' rectangles in their page, in texture coordinates.
bool Overlap(const Texture& a, const Texture& b) {
  return a.u0 < b.u0 + b.us && b.u0 < a.u0 + a.us && a.v0 < b.v0 + b.vs && b.v0 < a.v0 + a.vs;
}

SDL_Surface* Solid(int w, int h, Uint32 argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s) SDL_FillRect(s, nullptr, argb);
  return s;
}

class TextureAtlasTest : public testing_support::OffscreenTest {
 protected:
  const std::string kHalf = std::string(RICOSHOT_TEST_DATA_DIR) + "/render/half.svg";  // red left, blue right

  void SetUp() override {
    OffscreenTest::SetUp();
    AddMainCamera(5);  // 36 pixels per unit on 640x360
  }
  // A one-colour square picture, written for this test.
  std::string SolidSvg(const std::string& name, const char* fill) {
    std::string path = (dataDir / (name + ".svg")).string();
    std::ofstream(path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\"><rect width=\"64\" "
                           "height=\"64\" fill=\""
                        << fill << "\"/></svg>";
    return path;
  }
};

TEST_F(TextureAtlasTest, SmallPicturesShareAPageWithoutOverlapAndLargeOnesKeepTheirOwn) {
  const std::string green = SolidSvg("green", "#00ff00");
  std::vector<Texture*> small = {device->ImageTexture(kHalf, 40, 40), device->ImageTexture(kHalf, 90, 30),
                                 device->ImageTexture(green, 40, 40), device->ImageTexture(green, 200, 100),
                                 device->Text({"Level 12", "fonts/DejaVuSans.ttf", 24, 0, 1})};
  for (Texture* t : small) ASSERT_TRUE(t);
  for (Texture* t : small) {
    EXPECT_EQ(t->sdl, small[0]->sdl) << "one page for all of them";
    EXPECT_GE(t->place.page, 0);
    // Its rectangle is its own size in the page, inside the page.
    EXPECT_NEAR(t->us * TextureAtlas::kPage, t->width, 1e-3);
    EXPECT_NEAR(t->vs * TextureAtlas::kPage, t->height, 1e-3);
    EXPECT_GE(t->u0, 0);
    EXPECT_LE(t->u0 + t->us, 1);
    EXPECT_LE(t->v0 + t->vs, 1);
  }
  for (size_t i = 0; i < small.size(); ++i)
    for (size_t j = i + 1; j < small.size(); ++j) EXPECT_FALSE(Overlap(*small[i], *small[j])) << i << " and " << j;
  Texture* big = device->ImageTexture(green, 600, 300);
  ASSERT_TRUE(big);
  EXPECT_NE(big->sdl, small[0]->sdl);
  EXPECT_EQ(big->place.page, -1);
  EXPECT_EQ(big->u0, 0);
  EXPECT_EQ(big->us, 1);
  EXPECT_EQ(device->atlasPages(), 1);
}

TEST_F(TextureAtlasTest, FreedRoomIsReusedEmptyPagesGoAndFullPagesSendPicturesToTheirOwn) {
  TextureAtlas atlas(device->renderer());
  SDL_Surface* tile = Solid(252, 124, 0xFF336699u);  // 256 x 128 with its border: 32 to a page
  SDL_Surface* wide = Solid(TextureAtlas::kMaxWidth, 10, 0xFFFFFFFFu);
  ASSERT_TRUE(tile && wide);
  Texture refused;
  EXPECT_FALSE(atlas.Place(wide, refused)) << "too wide with its border";
  EXPECT_EQ(refused.sdl, nullptr);

  std::vector<Texture> placed(32 * TextureAtlas::kMaxPages);
  for (Texture& t : placed) ASSERT_TRUE(atlas.Place(tile, t));
  EXPECT_EQ(atlas.pages(), TextureAtlas::kMaxPages);
  Texture extra;
  EXPECT_FALSE(atlas.Place(tile, extra)) << "all pages are full";
  EXPECT_EQ(extra.sdl, nullptr);

  // Room given back in the middle of a page is where the next picture goes.
  const Texture hole = placed[40];
  atlas.Release(placed[40]);
  EXPECT_EQ(placed[40].place.page, -1);
  ASSERT_TRUE(atlas.Place(tile, placed[40]));
  EXPECT_EQ(placed[40].sdl, hole.sdl);
  EXPECT_EQ(placed[40].u0, hole.u0);
  EXPECT_EQ(placed[40].v0, hole.v0);

  // Two neighbours given back join: a picture twice as wide fits where they were.
  atlas.Release(placed[0]);
  atlas.Release(placed[1]);
  SDL_Surface* twice = Solid(2 * 256 - 4, 124, 0xFF000000u);
  Texture joined;
  ASSERT_TRUE(atlas.Place(twice, joined));
  EXPECT_EQ(joined.sdl, placed[2].sdl);

  // Emptied pages are freed one by one.
  atlas.Release(joined);
  for (size_t i = 2; i < placed.size(); ++i) {
    atlas.Release(placed[i]);
    if (i == 31) {
      EXPECT_EQ(atlas.pages(), TextureAtlas::kMaxPages - 1) << "the first page is empty";
    }
  }
  EXPECT_EQ(atlas.pages(), 0);
  for (SDL_Surface* s : {tile, wide, twice}) SDL_FreeSurface(s);
}

TEST_F(TextureAtlasTest, PicturesInAPageDrawAsTheirOwnWithoutTheirNeighboursInOneDrawCall) {
  const std::string green = SolidSvg("green", "#00ff00"), yellow = SolidSvg("yellow", "#ffff00");
  // Neighbours in the page (same height, made one after another), drawn in turn and
  // stretched, so that the software renderer's sampling reaches the edges.
  const std::string arts[] = {kHalf, green, yellow};
  for (int i = 0; i < 9; ++i) AddSprite(arts[i % 3], {1.6f, 1.6f}, {-7.2f + 1.8f * i, 0, 0}, i);
  Render();
  EXPECT_EQ(rt->GetSystem<RenderSystem>().drawCalls(), 1) << "nine sprites from one page";
  for (int i = 0; i < 9; ++i) {
    const float x = -7.2f + 1.8f * i;
    const Color left = i % 3 == 0 ? Color(1, 0, 0) : i % 3 == 1 ? Color(0, 1, 0) : Color(1, 1, 0);
    const Color right = i % 3 == 0 ? Color(0, 0, 1) : left;
    // Just inside each edge: the picture's own colour, never a neighbour's in the page.
    EXPECT_COLOR(AtWorld(x - 0.77f, 0), left);
    EXPECT_COLOR(AtWorld(x + 0.77f, 0), right);
    EXPECT_COLOR(AtWorld(x + 0.4f, 0.77f), right);
    EXPECT_COLOR(AtWorld(x - 0.4f, -0.77f), left);
  }
  // A line between them is untextured: the software renderer fills it on its own.
  auto* line = rt->CreateObject("Line")->AddComponent<LineDrawer>();
  line->sortingOrder = 4;
  line->SetWidth(0.1f, 0.1f);
  line->SetPositions({{-8, 2, 0}, {8, 2, 0}});
  Render();
  EXPECT_EQ(rt->GetSystem<RenderSystem>().drawCalls(), 3);
  EXPECT_COLOR(AtWorld(0, 2), Color(1, 1, 1));
}

}  // namespace
