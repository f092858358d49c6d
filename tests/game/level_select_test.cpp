// The level selection screen as shipped: the grid's size, locks, stars and counter
// from the progress record, and what a tap on a level or on close does.

#include "engine/ui/ui_text.hpp"
#include "game/screens/level_selector.hpp"
#include "game/screens/lvl_button.hpp"
#include "game/screens/scroll_view.hpp"
#include "screens_fixture.hpp"

namespace {

using game::LevelSelector;
using game::LvlButton;
using game::PlayerData;

// Opens the level selection on a catalogue of any size and reads back what its buttons show. The
// tests shape the progress record in memory, let the screen build itself from it, and then look at
// the buttons or tap them. The selector belongs to the scene opened last, so a test that opens the
// grid again must not keep buttons from before.
class LevelSelectTest : public screens_testing::ScreensTest {
 protected:
  // The screen's first frame on a catalogue of n levels, after `progress` has shaped the
  // record the way an earlier run left it.
  void OpenGrid(int n, const std::function<void(PlayerData&)>& progress = {}) {
    Open("LevelSelect");
    // The catalogue and the record must be in place before the first frame, because the selector
    // builds its buttons from them then.
    game::GameManager::Instance()->levelsData = screens_testing::Catalogue(n);
    if (progress) progress(Record());
    Frames(1);
    selector = engine::FindFirst<LevelSelector>();
    ASSERT_NE(selector, nullptr);
  }
  LvlButton& Button(int i) { return *selector->lvlButton.at(i)->GetComponent<LvlButton>(); }
  bool Locked(int i) { return Button(i).lockedPanel->gameObject().activeSelf(); }
  // Which of the button's star images show, in order ("YYN": the first two).
  std::string Stars(int i) {
    std::string s;
    // A star counts only if it and all its parents are active, so one inside a hidden parent reads
    // as N.
    for (auto& img : Button(i).starImages) s += img->gameObject().activeInHierarchy() ? 'Y' : 'N';
    return s;
  }
  std::string Counter() { return selector->starsText->text; }
  float GridHeight() { return selector->gameObject().GetComponent<engine::UiRect>()->rectSize().y; }
  void TapLevel(int i) { TapAt(CentreOf(*selector->lvlButton.at(i))); }

  LevelSelector* selector = nullptr;
};

TEST_F(LevelSelectTest, ANewPlayerSeesLevelOneOpenEverythingElseLockedAndNoStars) {
  OpenGrid(8);
  ASSERT_EQ(selector->lvlButton.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Button(i).levelIndex, i);
    EXPECT_EQ(&selector->lvlButton[i]->transform().parent()->gameObject(), &selector->gameObject());
    EXPECT_EQ(selector->lvlButton[i]->GetComponentInChildren<engine::UiText>()->text,
              std::to_string(i + 1));
    EXPECT_EQ(Locked(i), i != 0);
    EXPECT_EQ(Stars(i), "NNN");
  }
  EXPECT_EQ(Counter(), "0 / 24");
}

TEST_F(LevelSelectTest, TheGridHoldsOneRowMoreThanWholeRowsOfFour) {
  OpenGrid(1);
  ASSERT_TRUE(selector->layout);
  // Read from the live layout, which is why a grid is opened first. Both figures are copies and
  // stay valid when the loop opens other grids.
  const float row = selector->layout->cellSize.y + selector->layout->spacing.y;
  const float pad = selector->layout->padding.top + selector->layout->padding.bottom;
  // The rows are levels / 4 + 1 in whole numbers: 3 levels give 1 row, 4 give 2 and 12 give 4. A
  // full last row is thus followed by an empty one, and each row's height includes one spacing.
  for (auto [levels, rows] : {std::pair{1, 1}, {3, 1}, {4, 2}, {5, 2}, {8, 3}, {12, 4}}) {
    SCOPED_TRACE(levels);
    OpenGrid(levels);
    EXPECT_FLOAT_EQ(GridHeight(), rows * row + pad);
    EXPECT_EQ(selector->lvlButton.size(), static_cast<size_t>(levels));
  }
}

TEST_F(LevelSelectTest, LocksStarsAndTheCounterFollowTheRecord) {
  OpenGrid(8, [](PlayerData& pd) {
    // The third level is open with no stars, which shows that locks and stars are read separately.
    pd.levelsOpen = {true, true, true, false, false, false, false, false};
    pd.levelsStars = {3, 2, 0, 0, 0, 0, 0, 0};
    pd.stars = 5;
  });
  EXPECT_EQ(Stars(0), "YYY");
  EXPECT_EQ(Stars(1), "YYN");
  EXPECT_EQ(Stars(2), "NNN");
  EXPECT_FALSE(Locked(1));
  EXPECT_FALSE(Locked(2));
  EXPECT_TRUE(Locked(3));
  EXPECT_EQ(Counter(), "5 / 24");
}

TEST_F(LevelSelectTest, ALockedLevelIgnoresTheTapAndAnOpenOneStartsTheLevelScene) {
  OpenGrid(8, [](PlayerData& pd) { pd.levelsOpen[1] = true; });
  // Taken before any tap, to show at the end that choosing a level changes only the record in
  // memory.
  const auto stored = StoredRecord();
  TapLevel(2);
  Frames(2);
  EXPECT_EQ(rt->activeScene().name, "LevelSelect");
  EXPECT_EQ(Record().curLevel, 0);

  TapLevel(1);
  Frames(1);
  EXPECT_EQ(rt->activeScene().name, "LevelScene");
  EXPECT_EQ(Record().curLevel, 1);
  // The choice waits for the next save.
  EXPECT_EQ(StoredRecord()["curLevel"], stored["curLevel"]);
}

TEST_F(LevelSelectTest, CloseGoesBackToTheMainMenu) {
  OpenGrid(2);
  Tap("Canvas/CloseButton");
  Frames(1);
  EXPECT_EQ(rt->activeScene().name, "MainMenu");
}

TEST_F(LevelSelectTest, WhatThePlayerSees) {
  OpenGrid(8, [](PlayerData& pd) {
    pd.levelsOpen = {true, true, true, false, false, false, false, false};
    pd.levelsStars = {3, 1, 0, 0, 0, 0, 0, 0};
    pd.stars = 4;
  });
  const engine::Image image = Picture("level_select.png");
  const engine::Color tile{0x8e / 255.f, 0xca / 255.f, 0xe6 / 255.f, 1};
  const engine::Color locked{0x6c / 255.f, 0x75 / 255.f, 0x7d / 255.f, 1};
  const engine::Color gold{0xff / 255.f, 0xd2 / 255.f, 0x3f / 255.f, 1};
  const engine::Color empty{0x4a / 255.f, 0x4e / 255.f, 0x69 / 255.f, 1};
  // The offset is in screen pixels from the object's centre, with y growing upwards: {-44, 10}
  // lies to the left of the centre and a little above it.
  auto at = [&](engine::Object& o, engine::Vec2 off) {
    engine::Vec2 c = CentreOf(o) + off;
    return image.At(static_cast<int>(c.x), static_cast<int>(c.y));
  };
  // Beside the number, the open tile's face; the same place on a locked one is grey.
  EXPECT_TRUE(Near(at(*selector->lvlButton[0], {-44, 10}), tile));
  EXPECT_TRUE(Near(at(*selector->lvlButton[5], {-44, 10}), locked));
  auto slot = [&](int star) -> engine::Object& {
    // The star image's parent is sampled because it is drawn whether or not the star is earned.
    // The second level has one star, so its first slot is gold and its second shows the empty
    // colour.
    return Button(1).starImages[star]->transform().parent()->gameObject();
  };
  EXPECT_TRUE(Near(at(slot(0), {0, 0}), gold));
  EXPECT_TRUE(Near(at(slot(1), {0, 0}), empty));

  UseLanguage("ru_RU.UTF-8");
  OpenGrid(12);
  Picture("level_select_ru.png");
}

// ---- a grid taller than the screen ----

class ScrollingGridTest : public LevelSelectTest {
 protected:
  game::ScrollView* Scroll() { return selector->gameObject().GetComponentInParent<game::ScrollView>(); }
  // The window's band of screen rows.
  void WindowRows(float& lo, float& hi) {
    // Corner 0 is the lower left and corner 2 the upper right, so their y values are the window's
    // bottom and top.
    engine::Vec3 c[4];
    Scroll()->gameObject().GetComponent<engine::UiRect>()->GetWorldCorners(c);
    lo = c[0].y;
    hi = c[2].y;
  }
  bool InView(int level) {
    float lo, hi;
    WindowRows(lo, hi);
    const float y = CentreOf(*selector->lvlButton.at(level)).y;
    // The button must fit whole: 64 pixels above and below its centre have to lie inside the
    // window, with one pixel of slack for rounding. A button cut by the edge is not in view.
    return y - 64 >= lo - 1 && y + 64 <= hi + 1;
  }
  void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 6) {
    engine::Input::InjectPointer(from, true);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
      // Moves in equal steps with a frame after each, as a real drag would arrive; the last step
      // lands exactly on the end point. The cast keeps i / steps from being a whole-number
      // division, which would give 0 until the last step.
      engine::Input::InjectPointerMove(from + (to - from) * (static_cast<float>(i) / steps));
      Frames(1);
    }
    engine::Input::InjectPointer(to, false);
    Frames(1);
  }
};

TEST_F(ScrollingGridTest, TwentyFourLevelsScrollAndTheScreenOpensOnTheCurrentLevel) {
  struct Case { int current; int firstInView; };
  // Counting from 0, levels 21 and 23 both lie in row 5 (21 / 4 and 23 / 4), far enough down that
  // the first row must have left the window. Level 11, in row 2, only has to be in view itself.
  for (const Case& c : {Case{0, 0}, Case{21, 21}, Case{23, 23}, Case{11, 11}}) {
    SCOPED_TRACE(c.current);
    OpenGrid(24, [&](PlayerData& pd) { pd.curLevel = c.current; });
    Frames(1);
    ASSERT_EQ(selector->lvlButton.size(), 24u);
    EXPECT_GT(Scroll()->MaxOffset(), 0) << "seven rows do not fit";
    EXPECT_TRUE(InView(c.firstInView));
    if (c.current == 0) {
      EXPECT_EQ(Scroll()->offset(), 0);
    }
    if (c.current >= 20) {
      EXPECT_FALSE(InView(0));
    }
  }
}

TEST_F(ScrollingGridTest, DraggingAndTheWheelScrollWithinTheEndsAndADragIsNoTap) {
  // All levels are open so that a drag mistaken for a tap would really start one; on a locked
  // button the mistake would go unseen.
  OpenGrid(24, [](PlayerData& pd) { pd.levelsOpen.assign(24, true); });
  Frames(1);
  const float max = Scroll()->MaxOffset();
  const engine::Vec2 mid = CentreOf(*selector->lvlButton[5]);
  // Dragging upwards pulls the list up and shows later rows, so the offset grows.
  Drag(mid, mid + engine::Vec2{0, 200});
  EXPECT_EQ(rt->activeScene().name, "LevelSelect") << "a drag that began on a level is no tap";
  EXPECT_GT(Scroll()->offset(), 100);
  Drag(mid, mid + engine::Vec2{0, 3000});
  EXPECT_FLOAT_EQ(Scroll()->offset(), max) << "held at the last row";
  EXPECT_TRUE(InView(23));

  // The last drag left the pointer 3000 pixels up, so it is brought back over the grid before the
  // wheel turns.
  engine::Input::InjectPointerMove(mid);
  engine::Input::InjectScroll(2);  // away from the user: back up the list
  Frames(2);
  EXPECT_NEAR(Scroll()->offset(), max - 2 * Scroll()->wheelStep, 0.5f);
  // Far more than the list is long, so the offset must stop at 0 and not go negative.
  engine::Input::InjectScroll(100);
  Frames(2);
  EXPECT_EQ(Scroll()->offset(), 0);
  EXPECT_TRUE(InView(0));

  // A press outside the window does not scroll.
  Drag({40, 40}, {40, 400});
  EXPECT_EQ(Scroll()->offset(), 0);
  // A still tap on a level in view still plays it.
  TapLevel(1);
  Frames(1);
  EXPECT_EQ(rt->activeScene().name, "LevelScene");
}

TEST_F(ScrollingGridTest, AShortGridSitsInTheMiddleAndDoesNotScroll) {
  OpenGrid(4);
  Frames(1);
  EXPECT_EQ(Scroll()->MaxOffset(), 0);
  const engine::Vec2 mid = CentreOf(*selector->lvlButton[0]);
  Drag(mid, mid + engine::Vec2{0, 200});
  EXPECT_EQ(Scroll()->offset(), 0);
  float lo, hi;
  WindowRows(lo, hi);
  const engine::Vec2 grid = CentreOf(selector->gameObject());
  // Checked after the drag, so it also shows that the drag did not push the grid off centre.
  EXPECT_NEAR(grid.y, (lo + hi) * 0.5f, 1);
}

TEST_F(ScrollingGridTest, WhatThePlayerSeesOfAScrolledGrid) {
  OpenGrid(24, [](PlayerData& pd) {
    pd.levelsOpen.assign(24, false);
    for (int i = 0; i < 22; ++i) pd.levelsOpen[i] = true;
    pd.levelsStars.assign(24, 0);
    // Gives 1, 2 and 3 stars in turn. The level at index 21 is open without stars: the one the
    // player has reached, and the one the screen must open on.
    for (int i = 0; i < 21; ++i) pd.levelsStars[i] = 1 + i % 3;
    pd.curLevel = 21;
  });
  Frames(1);
  const engine::Image image = Picture("level_select_scrolled.png");
  float lo, hi;
  WindowRows(lo, hi);
  // Nothing of the grid is drawn just above the window, where the row cut by its top
  // edge would go on: there the backdrop shows.
  const engine::Color tile{0x8e / 255.f, 0xca / 255.f, 0xe6 / 255.f, 1};
  int tileAbove = 0;
  // Starts two pixels above the window's top, so that a blended edge is not taken for a tile, and
  // scans 28 rows of pixels.
  for (int y = static_cast<int>(hi) + 2; y < static_cast<int>(hi) + 30; ++y)
    for (int x = 300; x < 980; x += 4) tileAbove += Near(image.At(x, y), tile) ? 1 : 0;
  EXPECT_EQ(tileAbove, 0);
  EXPECT_TRUE(InView(21));
}

}  // namespace
