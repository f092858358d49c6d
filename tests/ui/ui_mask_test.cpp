// Masks: a window onto its children that clips both what is drawn and what the pointer
// hits, and a press that turns into a drag letting its button go without a click.

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_mask.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"
#include "render/offscreen_fixture.hpp"

using namespace engine;

namespace {

class UiMaskTest : public testing_support::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    Object* canvas = rt->CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    window = Box("Window", canvas, {0, 0}, {400, 200});
    mask = window->gameObject().AddComponent<UiMask>();
    // Much wider and taller than its window, and a button.
    wide = Box("Wide", &window->gameObject(), {0, 0}, {1000, 600});
    wide->gameObject().AddComponent<UiImage>()->color = Color{1, 0, 0, 1};
    button = wide->gameObject().AddComponent<UiButton>();
    button->AddListener([this] { ++clicks; });
    Frames(1);
  }
  UiRect* Box(const std::string& name, Object* parent, Vec2 pos, Vec2 size) {
    Object* o = rt->CreateObject(name, &parent->transform());
    auto* r = o->AddComponent<UiRect>();
    r->sizeDelta = size;
    r->SetAnchoredPosition(pos);
    return r;
  }
  // The window's corners in screen pixels.
  void WindowPixels(Vec2& lo, Vec2& hi) {
    Vec3 c[4];
    window->GetWorldCorners(c);
    lo = c[0].xy();
    hi = c[2].xy();
  }
  void Tap(Vec2 p) {
    Input::InjectPointer(p, true);
    Frames(1);
    Input::InjectPointer(p, false);
    Frames(1);
  }
  UiRect* window = nullptr;
  UiRect* wide = nullptr;
  UiMask* mask = nullptr;
  UiButton* button = nullptr;
  int clicks = 0;
};

TEST_F(UiMaskTest, ChildrenAreDrawnAndHitOnlyInsideTheWindow) {
  Vec2 lo, hi;
  WindowPixels(lo, hi);
  const Vec2 mid = (lo + hi) * 0.5f;
  const Vec2 outside{hi.x + 20, mid.y};  // on the wide child, beyond the window
  ASSERT_LT(outside.x, kW - 1);
  const Color red{1, 0, 0, 1};

  Render();
  EXPECT_TRUE(Near(image.At(static_cast<int>(mid.x), static_cast<int>(mid.y)), red));
  EXPECT_FALSE(Near(image.At(static_cast<int>(outside.x), static_cast<int>(outside.y)), red));
  EXPECT_FALSE(Near(image.At(static_cast<int>(mid.x), static_cast<int>(hi.y + 10)), red));
  const int inside = CountNear(static_cast<int>(lo.x) + 1, static_cast<int>(lo.y) + 1, static_cast<int>(hi.x) - 1,
                               static_cast<int>(hi.y) - 1, red);
  EXPECT_EQ(inside, (static_cast<int>(hi.x) - 2 - static_cast<int>(lo.x)) *
                        (static_cast<int>(hi.y) - 2 - static_cast<int>(lo.y)))
      << "the whole window is filled";
  EXPECT_FALSE(Ui::RaycastAll(outside).size() > 0);
  EXPECT_EQ(Ui::RaycastAll(mid).size(), 1u);
  Tap(outside);
  EXPECT_EQ(clicks, 0);
  Tap(mid);
  EXPECT_EQ(clicks, 1);

  // Without the mask the child shows, and takes hits, everywhere it reaches.
  mask->SetEnabled(false);
  Render();
  EXPECT_TRUE(Near(image.At(static_cast<int>(outside.x), static_cast<int>(outside.y)), red));
  Tap(outside);
  EXPECT_EQ(clicks, 2);
  // The clip does not outlast the mask's subtree: later frames draw everywhere.
  mask->SetEnabled(true);
  Render();
  Render();
  EXPECT_TRUE(Near(image.At(static_cast<int>(mid.x), static_cast<int>(mid.y)), red));
}

TEST_F(UiMaskTest, AWindowScrolledOutOfItsParentsWindowShowsNothing) {
  // A second mask inside the first, moved wholly outside it: nothing of it is drawn.
  UiRect* inner = Box("Inner", &window->gameObject(), {0, 0}, {100, 100});
  inner->gameObject().AddComponent<UiMask>();
  inner->SetAnchoredPosition({400, 0});
  UiRect* blue = Box("Blue", &inner->gameObject(), {0, 0}, {100, 100});
  blue->gameObject().AddComponent<UiImage>()->color = Color{0, 0, 1, 1};
  wide->gameObject().SetActive(false);
  Frames(1);
  Render();
  EXPECT_EQ(CountNear(0, 0, kW, kH, Color{0, 0, 1, 1}), 0);
  inner->SetAnchoredPosition({0, 0});
  Frames(1);
  Render();
  EXPECT_GT(CountNear(0, 0, kW, kH, Color{0, 0, 1, 1}), 100);
}

TEST_F(UiMaskTest, ACancelledPressClicksNothing) {
  Vec2 lo, hi;
  WindowPixels(lo, hi);
  const Vec2 mid = (lo + hi) * 0.5f;
  Input::InjectPointer(mid, true);
  Frames(1);
  Ui::CancelPress();
  Input::InjectPointer(mid, false);
  Frames(1);
  EXPECT_EQ(clicks, 0);
  Tap(mid);
  EXPECT_EQ(clicks, 1) << "the next press clicks as usual";
}

}  // namespace
