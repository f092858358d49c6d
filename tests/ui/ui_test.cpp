// The UI toolkit: where anchored rectangles and grid cells land on screens of several
// shapes, what the pointer hits, and what makes a button click.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"
#include "support/test_runtime.hpp"

using namespace engine;

namespace {

// Counts the calls the scene's button actions make.
class ClickCounter : public Behaviour {
  // The scene text in SceneButtonRunsItsActionList creates this component by its type name and
  // calls it through button actions, so the class name here and the one in that text must stay the
  // same.
  RICO_COMPONENT(ClickCounter, Behaviour)
 public:
  int hits = 0;
  std::string last;
  void Hit() { ++hits; }
  void Say(std::string s) { last = std::move(s); }
  // The strings are the names a scene's "op" entries use. Hit takes nothing, while Say receives
  // the entry's "arg", so renaming an op here also means changing the scene text below.
  static void Describe(TypeBuilder<ClickCounter>& t) { t.Op("Hit", &ClickCounter::Hit).Op("Say", &ClickCounter::Say); }
};
RICO_REGISTER(ClickCounter)

class UiTest : public testing_support::RuntimeTest {
 protected:
  // The tests' numbers count on this canvas filling a 1280x720 screen at scale 1, which puts the
  // middle at (640, 360).
  void SetUp() override {
    RuntimeTest::SetUp();
    canvas = rt->CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
  }
  // Position and size are in canvas units, not pixels. The new element becomes the last child of
  // its parent, and its corners mean nothing until a Layout() call or a frame has run.
  UiRect* Element(const std::string& name, Object* parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    Object* o = rt->CreateObject(name, &parent->transform());
    auto* r = o->AddComponent<UiRect>();
    r->anchorMin = aMin;
    r->anchorMax = aMax;
    r->pivot = pivot;
    r->sizeDelta = size;
    r->SetAnchoredPosition(pos);
    return r;
  }
  // Anchors and pivot all sit at the middle, so pos is the offset between the two centres: {300,
  // 0} on the 1280x720 canvas puts the element's centre at pixel (940, 360).
  UiRect* Centred(const std::string& name, Object* parent, Vec2 pos, Vec2 size) {
    return Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
  }
  // Corner 0 is the lower left and corner 2 the upper right, with y growing upwards. World units
  // under the canvas are screen pixels, so the results compare directly with expected pixels.
  static void Corners(UiRect* r, Vec2& lo, Vec2& hi) {
    Vec3 c[4];
    r->GetWorldCorners(c);
    lo = c[0].xy();
    hi = c[2].xy();
  }
  // The frame lets the UI see the pointer go down before a test injects the release; without it
  // the two would fall into the same frame.
  void Press(Vec2 p) {
    Input::InjectPointer(p, true);
    Frames(1);
  }
  // The click is delivered within this frame, so tests can check their counters as soon as this
  // returns.
  void Release(Vec2 p) {
    Input::InjectPointer(p, false);
    Frames(1);
  }
  Object* canvas = nullptr;
};

// Where the two anchors coincide on an axis, size is the element's full extent. Where they differ,
// size is added to the stretch between them: {-40, -20} over a 1280x720 canvas leaves 1240x700, an
// inset of 20 and 10 on each side.
struct Anchoring {
  const char* what;
  int w, h;
  Vec2 aMin, aMax, pivot, pos, size;
  Vec2 lo, hi;  // screen pixels
};

// The expected pixels follow a scale that is the smaller of width / 1280 and height / 720. A
// 1600x720 screen gives min(1.25, 1) = 1, so sizes stay and only the right edge moves. At 640x360
// the scale is 0.5: offset {100, 50} puts the centre at (320 + 50, 180 + 25), and a size of 100
// covers 50 pixels, hence 345 to 395 across.
TEST_F(UiTest, AnchoredRectanglesLandWhereTheirAnchorsSay) {
  const Anchoring cases[] = {
      {"centred", 1280, 720, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {590, 310}, {690, 410}},
      {"pinned bottom right", 1280, 720, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {200, 100}, {1080, 0}, {1280, 100}},
      {"top left with offset", 1280, 720, {0, 1}, {0, 1}, {0, 1}, {20, -20}, {400, 120}, {20, 580}, {420, 700}},
      {"stretched over all", 1280, 720, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0}, {1280, 720}},
      {"stretched with an inset", 1280, 720, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20}, {20, 10}, {1260, 710}},
      {"bar along the top", 1280, 720, {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 80}, {0, 640}, {1280, 720}},
      {"full HD scales by 1.5", 1920, 1080, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {200, 100}, {1620, 0}, {1920, 150}},
      {"wider screen: right edge moves out", 1600, 720, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {200, 100}, {1400, 0}, {1600, 100}},
      {"wider screen: left edge stays", 1600, 720, {0, 1}, {0, 1}, {0, 1}, {20, -20}, {400, 120}, {20, 580}, {420, 700}},
      {"half size screen", 640, 360, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {100, 100}, {345, 180}, {395, 230}},
      // Held upright, the screen fits the reference width (scale 720 / 1280) rather than
      // its height, which would cut the sides off.
      {"upright screen: right edge stays on", 720, 1280, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {200, 100}, {607.5f, 0}, {720, 56.25f}},
      {"upright screen: left edge stays on", 720, 1280, {0, 1}, {0, 1}, {0, 1}, {20, -20}, {400, 120}, {11.25f, 1201.25f}, {236.25f, 1268.75f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The size has to be set before Layout(), which derives the canvas scale from it. Each case
    // sets its own, so nothing carries over from the case before.
    Input::SetScreenSize(c.w, c.h);
    UiRect* r = Element(c.what, canvas, c.aMin, c.aMax, c.pivot, c.pos, c.size);
    rt->GetSystem<UiSystem>().Layout();
    Vec2 lo, hi;
    Corners(r, lo, hi);
    EXPECT_NEAR(lo.x, c.lo.x, 0.01f);
    EXPECT_NEAR(lo.y, c.lo.y, 0.01f);
    EXPECT_NEAR(hi.x, c.hi.x, 0.01f);
    EXPECT_NEAR(hi.y, c.hi.y, 0.01f);
    rt->DestroyImmediate(&r->gameObject());
  }
}

TEST_F(UiTest, NestedRectanglesFollowTheirParentAndCodeMovesStick) {
  UiRect* panel = Centred("Panel", canvas, {0, 0}, {400, 200});
  // Anchored and pivoted at the panel's lower left. The panel covers x 440 to 840 and y 260 to
  // 460, so an offset of 10 lands on (450, 270).
  UiRect* corner = Element("Corner", &panel->gameObject(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50});
  rt->GetSystem<UiSystem>().Layout();
  Vec2 lo, hi;
  Corners(corner, lo, hi);
  EXPECT_EQ(lo, Vec2(450, 270));
  // The two changes cancel at the left edge: the centre goes to 740 and half the new width is 300,
  // so the edge is at 440 again.
  panel->SetAnchoredPosition({100, 0});
  panel->sizeDelta = {600, 200};
  rt->GetSystem<UiSystem>().Layout();
  Corners(corner, lo, hi);
  EXPECT_EQ(lo, Vec2(450, 270)) << "moved right by 100 and grown by 100 on each side";

  // A pop-up is put at a screen point by moving its object; the layout keeps it there
  // and its anchored position tells the same place.
  UiRect* popup = Centred("Popup", canvas, {0, 0}, {50, 20});
  rt->GetSystem<UiSystem>().Layout();
  popup->transform().SetPosition({300, 200, 0});
  // Read before any layout has run, so the anchored position must follow the transform at once:
  // 300 - 640 = -340 and 200 - 360 = -160.
  EXPECT_EQ(popup->anchoredPosition(), Vec2(-340, -160));
  Frames(1);
  EXPECT_EQ(popup->transform().position().xy(), Vec2(300, 200));
  // What survives a resize is the anchored offset, not the pixel position. At scale 1.5 the offset
  // of (-340, -160) is measured from the new centre (960, 540), giving (450, 300).
  Input::SetScreenSize(1920, 1080);
  rt->GetSystem<UiSystem>().Layout();
  EXPECT_EQ(popup->transform().position().xy(), Vec2(960 - 1.5f * 340, 540 - 1.5f * 160));
}

TEST_F(UiTest, ElementPlacedByCodeBeforeItsFirstLayoutKeepsThatPlace) {
  // Created without a parent, so the rectangle has no canvas yet when its size is set.
  Object* o = rt->CreateObject("Popup");
  o->AddComponent<UiRect>()->sizeDelta = {50, 20};
  o->transform().SetParent(&canvas->transform(), true);
  o->transform().SetPosition({100, 650, 0});
  // This runs the first layout, which has to take the anchored position from where the object
  // stands instead of moving it to a default place.
  Frames(1);
  EXPECT_EQ(o->transform().position().xy(), Vec2(100, 650));
}

// A columns value of 0 lets the grid fit as many as the width allows. The index picks the cell to
// check and must be below children.
struct GridCell {
  const char* what;
  float panelWidth;
  int columns;
  TextAlign align;
  int children;
  int index;
  Vec2 lo;  // screen pixels of the cell's lower-left corner
};

// The 460 wide panel starts at x = 410, and the left padding makes that 415. Cells repeat every
// 110 pixels, so index 3 is at 415 + 330 = 745. A centred pair takes 210 of the 450 inside the
// padding, leaving 120 on either side: 415 + 120 = 535. A 300 wide panel has 290 inside, enough
// for two cells (210) but not three (320), so index 2 opens the second row.
TEST_F(UiTest, GridPlacesCellsRowByRow) {
  // A panel 400 high centred on a 1280x720 screen: its top edge is at y = 560.
  const GridCell cases[] = {
      {"first cell", 460, 4, TextAlign::UpperLeft, 7, 0, {415, 453}},
      {"end of the first row", 460, 4, TextAlign::UpperLeft, 7, 3, {745, 453}},
      {"second row starts over", 460, 4, TextAlign::UpperLeft, 7, 4, {415, 343}},
      {"second row, third cell", 460, 4, TextAlign::UpperLeft, 7, 6, {635, 343}},
      {"centred block of two", 460, 4, TextAlign::UpperCenter, 2, 0, {535, 453}},
      {"centred block, second", 460, 4, TextAlign::UpperCenter, 2, 1, {645, 453}},
      {"as many columns as fit", 300, 0, TextAlign::UpperLeft, 3, 2, {495, 343}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UiRect* panel = Centred("Grid", canvas, {0, 0}, {c.panelWidth, 400});
    auto* grid = panel->gameObject().AddComponent<GridLayout>();
    grid->cellSize = {100, 100};
    grid->spacing = {10, 10};
    // The third value is the top padding: the first row's upper edge is at 560 - 7 = 553, and its
    // lower edge at 453.
    grid->padding = {5, 5, 7, 3};
    grid->constraintCount = c.columns;
    grid->childAlignment = c.align;
    std::vector<UiRect*> cells;
    // The children ask for 1x1, so the width of 100 checked below can only come from the grid's
    // cellSize.
    for (int i = 0; i < c.children; ++i) cells.push_back(Centred("Cell", &panel->gameObject(), {0, 0}, {1, 1}));
    rt->GetSystem<UiSystem>().Layout();
    Vec2 lo, hi;
    Corners(cells[c.index], lo, hi);
    EXPECT_NEAR(lo.x, c.lo.x, 0.01f);
    EXPECT_NEAR(lo.y, c.lo.y, 0.01f);
    EXPECT_NEAR(hi.x - lo.x, 100, 0.01f);
    rt->DestroyImmediate(&panel->gameObject());
  }
}

TEST_F(UiTest, GridSkipsSwitchedOffChildren) {
  UiRect* panel = Centred("Grid", canvas, {0, 0}, {460, 400});
  auto* grid = panel->gameObject().AddComponent<GridLayout>();
  grid->constraintCount = 4;
  UiRect* a = Centred("A", &panel->gameObject(), {}, {});
  UiRect* b = Centred("B", &panel->gameObject(), {}, {});
  UiRect* c = Centred("C", &panel->gameObject(), {}, {});
  rt->GetSystem<UiSystem>().Layout();
  Vec2 bLo, cLo, hi;
  Corners(b, bLo, hi);
  b->gameObject().SetActive(false);
  rt->GetSystem<UiSystem>().Layout();
  Corners(c, cLo, hi);
  // C must move up into the slot B held. Comparing the two places keeps the test independent of
  // the grid's default cell size and spacing.
  EXPECT_EQ(cLo, bLo);
  (void)a;
}

TEST_F(UiTest, PointerOverUiSeesOnlyActiveRaycastTargets) {
  UiRect* box = Centred("Box", canvas, {0, 0}, {100, 100});
  auto* img = box->gameObject().AddComponent<UiImage>();
  UiRect* label = Centred("Label", canvas, {300, 0}, {200, 50});
  label->gameObject().AddComponent<UiText>()->text = "Play";
  // The frame comes after the move, so each query also reflects whatever the test switched just
  // before calling this.
  auto over = [&](Vec2 p) {
    Input::InjectPointerMove(p);
    Frames(1);
    return Ui::IsPointerOverUi();
  };
  EXPECT_TRUE(over({640, 360}));
  // The box covers 590 to 690 across and 310 to 410 up, so this point is just inside its upper
  // right corner.
  EXPECT_TRUE(over({689, 409}));
  EXPECT_FALSE(over({700, 360}));
  EXPECT_FALSE(over({940, 360})) << "text is no raycast target unless set";
  img->raycastTarget = false;
  EXPECT_FALSE(over({640, 360}));
  img->raycastTarget = true;
  box->gameObject().SetActive(false);
  EXPECT_FALSE(over({640, 360}));
  box->gameObject().SetActive(true);
  // The box itself stays active here; switching off its parent must be enough to stop it taking
  // hits.
  canvas->SetActive(false);
  EXPECT_FALSE(over({640, 360}));
  canvas->SetActive(true);
  EXPECT_TRUE(over({640, 360}));
}

TEST_F(UiTest, ButtonClicksNeedPressAndReleaseOnItAndGoToTheTopSibling) {
  // Without the image the button would have no raycast target of its own to be hit. A covers x 540
  // to 740 and B 590 to 790, so x = 700 is on both and x = 560 on A alone.
  auto make = [&](const char* name, Vec2 pos) {
    UiRect* r = Centred(name, canvas, pos, {200, 100});
    r->gameObject().AddComponent<UiImage>();
    return r->gameObject().AddComponent<UiButton>();
  };
  UiButton* a = make("A", {0, 0});
  UiButton* b = make("B", {50, 0});  // overlaps A's right half, and is drawn over it
  int aClicks = 0, bClicks = 0;
  a->AddListener([&] { ++aClicks; });
  b->AddListener([&] { ++bClicks; });

  Press({700, 360});
  Release({700, 360});
  EXPECT_EQ(bClicks, 1);
  EXPECT_EQ(aClicks, 0);

  // Sibling order decides who is on top, for hits as well as drawing. The same point that clicked
  // B now has to click A.
  a->transform().SetAsLastSibling();
  Press({700, 360});
  Release({700, 360});
  EXPECT_EQ(aClicks, 1);

  Press({560, 360});
  Release({100, 100});  // let go away from it
  Press({100, 100});
  Release({560, 360});  // pressed elsewhere
  EXPECT_EQ(aClicks, 1);

  // A child without a button of its own passes the press up to the button.
  UiRect* icon = Centred("Icon", &a->gameObject(), {-60, 0}, {40, 40});
  icon->gameObject().AddComponent<UiImage>();
  Press({580, 360});
  Release({580, 360});
  EXPECT_EQ(aClicks, 2);
}

TEST_F(UiTest, ButtonLooksAndInteractable) {
  UiRect* r = Centred("Button", canvas, {0, 0}, {200, 100});
  auto* img = r->gameObject().AddComponent<UiImage>();
  auto* button = r->gameObject().AddComponent<UiButton>();
  button->pressedSprite = "art/ui/button_round.svg";
  int clicks = 0;
  button->AddListener([&] { ++clicks; });
  // The button writes its look into the image on the same object during a frame, so the tint can
  // be checked only after one has run.
  Frames(1);
  EXPECT_EQ(img->stateTint, button->normalColor);
  Press({640, 360});
  EXPECT_TRUE(button->pressed());
  EXPECT_EQ(img->stateTint, button->pressedColor);
  EXPECT_EQ(img->stateSprite, "art/ui/button_round.svg");
  Release({640, 360});
  EXPECT_EQ(img->stateTint, button->normalColor);
  EXPECT_TRUE(img->stateSprite.empty());
  EXPECT_EQ(clicks, 1);

  button->interactable = false;
  Frames(1);
  EXPECT_EQ(img->stateTint, button->disabledColor);
  Press({640, 360});
  Release({640, 360});
  // A click made by code is refused too while the button is not interactable, so the count stays
  // at 1.
  button->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(Ui::IsPointerOverUi()) << "a disabled button still covers the game";
}

// Every N makes a type of its own, so each GetSystem call in the handler below brings one more
// system into the runtime.
template <int N>
struct LateService : System {};

TEST_F(UiTest, ClickHandlerMayStartEngineServices) {
  // Clicks are delivered while the engine walks its services; a handler that brings
  // new ones into being (the first sound of a scene) must not upset that walk.
  rt->CreateObject("Camera")->AddComponent<Camera>();  // a service after the UI's turn
  UiRect* r = Centred("Button", canvas, {0, 0}, {200, 100});
  r->gameObject().AddComponent<UiImage>();
  auto* button = r->gameObject().AddComponent<UiButton>();
  button->AddListener([&] {
    rt->GetSystem<LateService<1>>();
    rt->GetSystem<LateService<2>>();
    rt->GetSystem<LateService<3>>();
    rt->GetSystem<LateService<4>>();
    rt->GetSystem<LateService<5>>();
    rt->GetSystem<LateService<6>>();
    rt->GetSystem<LateService<7>>();
    rt->GetSystem<LateService<8>>();
  });
  Press({640, 360});
  Release({640, 360});
  // FindSystem only looks a system up, whereas GetSystem creates it on demand, so a non-null
  // result proves the handler ran to its last line.
  EXPECT_NE(rt->FindSystem<LateService<8>>(), nullptr);
  Frames(2);
}

TEST_F(UiTest, SceneButtonRunsItsActionList) {
  auto file = dataDir / "buttons.json";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the scene is loaded from it.
  std::ofstream(file) << R"({"objects": [
    {"id": "counter", "name": "Counter", "components": [{"type": "ClickCounter"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Play", "components": [
        {"type": "UiRect", "sizeDelta": [300, 120]},
        {"type": "UiImage", "color": "#2080ff"},
        {"type": "UiButton", "onClick": [{"target": {"ref": "counter"}, "op": "Hit"},
                                         {"target": {"ref": "counter"}, "op": "Say", "arg": "play"}]}]}]}]})";
  // LoadSceneNow gives a value that tests as true on failure. Stopping here avoids following a
  // null object further down.
  ASSERT_FALSE(rt->LoadSceneNow(file.string()));
  Frames(1);
  Press({640, 360});
  Release({640, 360});
  // The object is found by its name, "Counter", while the button's actions refer to it by its id,
  // "counter".
  auto* counter = rt->FindObject("Counter")->GetComponent<ClickCounter>();
  EXPECT_EQ(counter->hits, 1);
  EXPECT_EQ(counter->last, "play");
}

}  // namespace

namespace {
// Layout is skipped while nothing it reads has changed; each change below, made by code
// between two settled frames, must still show on the next frame.
struct LaterChange {
  const char* what;
  // The table is built before the objects of a case exist, so each change receives them as
  // arguments instead of capturing them.
  std::function<void(Object* canvas, Object* holder, UiRect* inner, GridLayout* grid)> change;
  Vec2 innerLo;  // the inner rectangle's lower-left corner afterwards, screen pixels
  int gridCellsAtLeft;  // grid cells whose left edge is at x = 0 afterwards
};

// Untouched, the 50x50 inner rectangle sits at (640 - 25, 360 - 25) = (615, 335). Halving the
// reference resolution doubles the scale, so it covers 100 pixels and starts at (590, 310).
TEST_F(UiTest, LayoutFollowsEveryKindOfLaterChange) {
  const LaterChange cases[] = {
      {"nothing", [](Object*, Object*, UiRect*, GridLayout*) {}, {615, 335}, 1},
      {"size", [](Object*, Object*, UiRect* r, GridLayout*) { r->sizeDelta = {70, 50}; }, {605, 335}, 1},
      {"anchors", [](Object*, Object*, UiRect* r, GridLayout*) { r->anchorMin = r->anchorMax = {0, 0}; }, {-25, -25}, 1},
      // The rectangle stays anchored to the canvas: laid out again, it moves back.
      {"plain parent moved", [](Object*, Object* h, UiRect*, GridLayout*) { h->transform().SetLocalPosition({40, 0, 0}); },
       {615, 335}, 1},
      {"reference resolution",
       [](Object* c, Object*, UiRect*, GridLayout*) { c->GetComponent<Canvas>()->referenceResolution = {640, 360}; },
       {590, 310}, 1},
      {"grid cell switched off",
       [](Object*, Object*, UiRect*, GridLayout* g) { g->transform().GetChild(0)->gameObject().SetActive(false); },
       {615, 335}, 1},
      {"grid cell added",
       [](Object*, Object*, UiRect*, GridLayout* g) {
         Object* o = Runtime::Current().CreateObject("Cell 3", &g->transform());
         o->AddComponent<UiRect>();
       },
       {615, 335}, 2},  // three to a row: the fourth starts the next
      {"grid spacing", [](Object*, Object*, UiRect*, GridLayout* g) { g->constraintCount = 1; }, {615, 335}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Input::SetScreenSize(1280, 720);
    // The canvas outlives each pass of the loop, so the case that changes its resolution would
    // otherwise spoil the ones after it.
    canvas->GetComponent<Canvas>()->referenceResolution = {1280, 720};
    // The holder has no UiRect, so the inner rectangle's anchors refer to the canvas above it.
    Object* holder = rt->CreateObject("Holder", &canvas->transform());
    UiRect* inner = Centred("Inner", holder, {0, 0}, {50, 50});
    // Anchor, pivot and position are all zero, which puts the grid's left edge, and so its first
    // column, at x = 0.
    UiRect* gridRect = Element("Grid", canvas, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 300});
    auto* grid = gridRect->gameObject().AddComponent<GridLayout>();
    grid->cellSize = {100, 100};
    for (int i = 0; i < 3; ++i) rt->CreateObject("Cell", &gridRect->transform())->AddComponent<UiRect>();
    Frames(2);  // settled: the second frame has nothing new to lay out
    c.change(canvas, holder, inner, grid);
    // A single frame is all the layout gets to notice the change.
    Frames(1);
    Vec2 lo, hi;
    Corners(inner, lo, hi);
    EXPECT_NEAR(lo.x, c.innerLo.x, 0.01f);
    EXPECT_NEAR(lo.y, c.innerLo.y, 0.01f);
    int atLeft = 0;
    for (Transform* t : gridRect->transform().children()) {
      // A switched-off cell has no slot in the grid, and wherever it was last placed must not be
      // counted.
      if (!t->gameObject().activeSelf()) continue;
      Vec2 clo, chi;
      Corners(t->gameObject().GetComponent<UiRect>(), clo, chi);
      atLeft += std::fabs(clo.x) < 0.01f;
    }
    EXPECT_EQ(atLeft, c.gridCellsAtLeft);
    rt->DestroyImmediate(holder);
    // The grid hangs from the canvas and not from the holder, so it has to be destroyed
    // separately.
    rt->DestroyImmediate(&gridRect->gameObject());
  }
}
}  // namespace
