// Where the shipped level selection puts its buttons on wide and narrow screens: every
// button of a full chapter on screen, clear of the title, the close button and the star
// counter, not overlapping another, the block of buttons centred across the screen and
// balanced in the room under the title.

#include <algorithm>

#include "game/screens/level_selector.hpp"
#include "screens_fixture.hpp"

namespace {

struct Box {
  float x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

class LevelGridLayoutTest : public screens_testing::ScreensTest {
 protected:
  Box BoxOf(engine::Object& o) {
    rt->GetSystem<engine::UiSystem>().Layout();
    engine::Vec3 c[4];
    o.GetComponent<engine::UiRect>()->GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x, c[2].y};
  }
};

TEST_F(LevelGridLayoutTest, TwelveLevelsFitOnWideAndNarrowScreens) {
  struct Screen {
    int w, h;
  };
  for (Screen s : {Screen{1280, 720}, Screen{960, 720}, Screen{1920, 1080}, Screen{1024, 768}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    engine::Input::SetScreenSize(s.w, s.h);
    Open("LevelSelect");
    StartWith(screens_testing::Catalogue(12));
    auto* selector = engine::FindFirst<game::LevelSelector>();
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->lvlButton.size(), 12u);

    std::vector<Box> others;
    for (const char* path : {"Canvas/Title", "Canvas/CloseButton", "Canvas/StarCounter"})
      others.push_back(BoxOf(*Find(path)));
    const float titleBottom = others[0].y0;
    float left = 1e9f, right = -1e9f, top = -1e9f, bottom = 1e9f;
    std::vector<Box> buttons;
    for (auto& b : selector->lvlButton) {
      Box box = BoxOf(*b);
      EXPECT_GE(box.x0, 0);
      EXPECT_LE(box.x1, s.w);
      EXPECT_GE(box.y0, 0);
      EXPECT_LE(box.y1, titleBottom) << "a button reaches into the title";
      for (const Box& o : others) EXPECT_FALSE(box.Overlaps(o));
      for (const Box& o : buttons) EXPECT_FALSE(box.Overlaps(o));
      buttons.push_back(box);
      left = std::min(left, box.x0);
      right = std::max(right, box.x1);
      top = std::max(top, box.y1);
      bottom = std::min(bottom, box.y0);
    }
    EXPECT_NEAR((left + right) / 2, s.w / 2.0f, 2.0f) << "the grid is not centred";
    // Balanced in the room under the title: neither crowding it nor sagging low.
    EXPECT_LT(std::abs((titleBottom - top) - bottom), titleBottom / 6) << "above " << titleBottom - top
                                                                       << ", below " << bottom;
  }
}

}  // namespace
