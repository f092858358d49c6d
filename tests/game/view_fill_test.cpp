// Scenery on screens taller than the designs (a phone held upright): the menu's world
// is fitted to the width as a level's is, so its shooter stays on screen, and the sky
// and the earth reach every edge, so no band of sky shows under the ground; a 16:9
// screen keeps the designed backdrop as it was.

#include "game/view/view_fill.hpp"

#include "game/widgets/ui_panel.hpp"

#include <algorithm>

#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_system.hpp"
#include "screens_fixture.hpp"

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using game::ViewFill;

class TallScreenTest : public screens_testing::ScreensTest {
 protected:
  void OpenScene(const std::string& scene) {
    Open(scene);
    if (scene == "LevelScene") Record().curLevel = 11;  // level 12: a fort and a villager
    Frames(2);
  }
  // The lowest screen row the scene's own canvas uses (above a banner, if one shows).
  int FreeBottom(int w, int h) {
    engine::Object* o = Find("Canvas");
    engine::Canvas* c = o ? o->GetComponent<engine::Canvas>() : nullptr;
    if (!c) return 0;
    return static_cast<int>(std::ceil(rt->GetSystem<engine::UiSystem>().ScreenBox(*c, w, h).y));
  }
  static bool SkyBlue(Color c) { return c.b > c.r + 0.1f && c.b > 0.5f; }
  // Pixels within `tol` of a colour in a box of the picture (pixels, bottom-left origin).
  static int CountNear(const engine::Image& image, int x0, int y0, int x1, int y1, Color want, float tol) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) n += Near(image.At(x, y), want, tol);
    return n;
  }
};

struct Screen {
  int w, h;
};
constexpr Screen kScreens[] = {{780, 1688}, {720, 1600}, {390, 844}, {1280, 720}};

TEST_F(TallScreenTest, NoSkyUnderTheGroundAtAnyShape) {
  // The world height just under each scene's grass, where only earth belongs.
  struct Scene {
    const char* name;
    float underGrass;
  };
  for (const Scene scene : {Scene{"MainMenu", -4.4f}, Scene{"LevelScene", -3.5f}})
    for (const Screen s : kScreens) {
      engine::Input::SetScreenSize(s.w, s.h);
      OpenScene(scene.name);
      const std::string label = std::string(scene.name) + " " + std::to_string(s.w) + "x" + std::to_string(s.h);
      std::string file = label;
      std::replace(file.begin(), file.end(), ' ', '_');
      engine::Image image = Picture("tall_" + file + ".png", s.w, s.h);
      ASSERT_EQ(image.height, s.h) << label;
      engine::Camera* cam = engine::Camera::main();
      ASSERT_NE(cam, nullptr) << label;
      const int ground = static_cast<int>(cam->WorldToScreenPoint({0, scene.underGrass, 0}).y);
      const int bottom = FreeBottom(s.w, s.h);
      if (s.h > s.w) {
        EXPECT_GT(ground, bottom + s.h / 4) << label << ": the ground lies high on a tall screen";
      }
      int sky = 0, firstY = -1;
      for (int y = bottom; y < ground; y += 2)
        for (int x = 0; x < s.w; x += 3)
          if (SkyBlue(image.At(x, y))) {
            ++sky;
            if (firstY < 0) firstY = y;
          }
      EXPECT_EQ(sky, 0) << label << ": sky-blue pixels under the ground, the lowest at row " << firstY;
      // The earth's own colour right at the screen's foot.
      EXPECT_TRUE(Near(image.At(s.w / 2, bottom + 2), Color(0x8a / 255.f, 0x5a / 255.f, 0x33 / 255.f)))
          << label << ": " << image.At(s.w / 2, bottom + 2).r << ", " << image.At(s.w / 2, bottom + 2).g << ", "
          << image.At(s.w / 2, bottom + 2).b;
    }
}

TEST_F(TallScreenTest, TheMenuShowsItsWholeSceneAcrossTheWidth) {
  const Color torso{0x22 / 255.f, 0x42 / 255.f, 0x5f / 255.f};
  for (const Screen s : kScreens) {
    engine::Input::SetScreenSize(s.w, s.h);
    OpenScene("MainMenu");
    const std::string label = std::to_string(s.w) + "x" + std::to_string(s.h);
    engine::Image image = Picture("tall_menu_scene_" + label + ".png", s.w, s.h);
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    // The ground from the tree on the left to the one on the right is on screen.
    for (float x : {-8.4f, 8.6f}) {
      const Vec3 p = cam->WorldToScreenPoint({x, -3.8f, 0});
      EXPECT_TRUE(p.x >= 0 && p.x <= s.w && p.y >= 0 && p.y <= s.h) << label << ": x " << x << " at " << p.x;
    }
    // The shooter's dark body stands on the left, above the ground.
    engine::Object* shooter = Find("Shooter");
    ASSERT_NE(shooter, nullptr);
    const Vec3 feet = cam->WorldToScreenPoint(shooter->transform().position() + Vec3{0, -1.3f, 0});
    const Vec3 head = cam->WorldToScreenPoint(shooter->transform().position() + Vec3{0, 1.8f, 0});
    EXPECT_GT(CountNear(image, 0, static_cast<int>(feet.y), s.w / 2, static_cast<int>(head.y), torso, 0.06f),
              s.w / 40)
        << label << ": too little of the shooter";
  }
}

TEST_F(TallScreenTest, TheHiddenResultPanelStaysOffATallScreen) {
  for (const Screen s : kScreens) {
    engine::Input::SetScreenSize(s.w, s.h);
    OpenScene("LevelScene");
    const std::string label = std::to_string(s.w) + "x" + std::to_string(s.h);
    engine::Object* canvas = Find("Canvas");
    ASSERT_NE(canvas, nullptr) << label;
    auto panels = canvas->GetComponentsInChildren<game::UIPanel>(true);
    ASSERT_EQ(panels.size(), 1u) << label;
    game::UIPanel& panel = *panels[0];
    engine::UiRect& rect = *panel.PanelRect;
    // The stretched panel clears its parent once it is a whole parent's height away.
    auto hidden = [&] { return rect.anchoredPosition().y >= rect.parentSize().y - 0.5f; };
    EXPECT_TRUE(hidden()) << label << ": the closed panel shows at " << rect.anchoredPosition().y << " of "
                          << rect.parentSize().y;
    if (s.w > s.h) {
      EXPECT_FLOAT_EQ(rect.anchoredPosition().y, panel.initialPos.y) << label << ": the designed place";
    }
    panel.Show();
    Frames(40);
    EXPECT_NEAR(rect.anchoredPosition().y, 0, 1e-3) << label << ": shown in the middle";
    panel.Close();
    Frames(40);
    EXPECT_TRUE(hidden()) << label << ": closed again at " << rect.anchoredPosition().y;
  }
}

TEST_F(TallScreenTest, TheLevelSkyCoversTheScreenAndALandscapeKeepsItsDesignedSize) {
  for (const Screen s : kScreens) {
    engine::Input::SetScreenSize(s.w, s.h);
    OpenScene("LevelScene");
    const std::string label = std::to_string(s.w) + "x" + std::to_string(s.h);
    engine::SpriteDrawer* sky = nullptr;
    for (engine::SpriteDrawer* d : engine::FindAll<engine::SpriteDrawer>())
      if (d->sprite == "art/scenery/sky.svg") sky = d;
    ASSERT_NE(sky, nullptr);
    engine::Camera* far = engine::Camera::allCameras().front();  // the lowest depth, drawn first
    ASSERT_FALSE(far->orthographic);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (float u : {0.0f, 1.0f})
      for (float v : {0.0f, 1.0f}) {
        const Vec3 local{(u - sky->pivot.x) * sky->size.x, (v - sky->pivot.y) * sky->size.y, 0};
        const Vec3 p = far->WorldToScreenPoint(sky->transform().TransformPoint(local));
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
    EXPECT_TRUE(x0 <= 0 && y0 <= 0 && x1 >= s.w && y1 >= s.h)
        << label << ": the sky spans " << x0 << ".." << x1 << " x " << y0 << ".." << y1;
    if (s.w * 9 == s.h * 16) {
      EXPECT_EQ(sky->size, Vec2(900, 300)) << "16:9 is drawn as designed";
      EXPECT_EQ(sky->pivot, Vec2(0.5f, 0.5f));
    }
  }
}

TEST(ViewFill, GrowsOnlyTheChosenSidesAndNeverShrinks) {
  using Box = ViewFill::Box;
  const Box designed{-10, -5, 10, 5};
  struct Case {
    Box view;
    bool up, down, sides;
    Box want;
  };
  const Case cases[] = {
      {{-8, -4, 8, 4}, true, true, true, designed},                 // already covered
      {{-8, -20, 8, 20}, false, true, true, {-10, -20.5f, 10, 5}},  // earth: down only
      {{-8, -20, 8, 20}, true, true, true, {-10, -20.5f, 10, 20.5f}},
      {{-30, -4, 30, 4}, true, true, false, designed},  // sides not chosen
      {{-30, -4, 30, 4}, false, false, true, {-30.5f, -5, 30.5f, 5}},
      {{-8, 2, 8, 40}, true, false, false, {-10, -5, 10, 40.5f}},  // off-centre view
  };
  for (const Case& c : cases) {
    const Box g = ViewFill::Grown(designed, c.view, c.up, c.down, c.sides, 0.5f);
    EXPECT_EQ(g, c.want) << c.view.x0 << " " << c.view.y0 << " " << c.view.x1 << " " << c.view.y1;
  }
  EXPECT_EQ(ViewFill::Grown(designed, {-8, -20, 8, 4}, false, true, false, -3), (Box{-10, -20, 10, 5}))
      << "a negative margin counts as none";
}

}  // namespace
