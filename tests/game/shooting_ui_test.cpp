// The sliding and the switched panel, and the pop-up text, on a canvas with a camera.

#include "engine/core/time.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/widgets/popup.hpp"
#include "game/widgets/ui_panel.hpp"
#include "shooting_fixture.hpp"

namespace shooting_testing {

// Counts the "OnShow" messages that reach its object.
class ShowTally : public engine::Behaviour {
  RICO_COMPONENT(ShowTally, engine::Behaviour)
 public:
  int shown = 0;
  void OnShow() { ++shown; }
  static void Describe(engine::TypeBuilder<ShowTally>& t) { t.Op("OnShow", &ShowTally::OnShow); }
};
RICO_REGISTER(ShowTally)

}  // namespace shooting_testing

namespace {

using engine::Vec2;
using game::Popup;
using game::UIPanel;
using shooting_testing::ShowTally;

class PanelTest : public shooting_testing::ShootingTest {
 protected:
  void SetUp() override {
    ShootingTest::SetUp();
    auto err = rt->LoadSceneNow((shooting_testing::ShootingData() / "scenes" / "panels.json").string());
    ASSERT_FALSE(err) << *err;
    Frames(1);
  }
  engine::Object* Child(const std::string& name) {
    return &rt->FindObject("Canvas")->transform().Find(name)->gameObject();
  }
  UIPanel* Panel(const std::string& name) { return Child(name)->GetComponent<UIPanel>(); }
  Vec2 At(UIPanel* p) { return p->PanelRect->anchoredPosition(); }
};

TEST_F(PanelTest, ASlidingPanelSlidesInLinearlyAndBack) {
  UIPanel* p = Panel("Sliding");
  ShowTally* tally = Child("Sliding/Content")->AddComponent<ShowTally>();
  ASSERT_TRUE(p->effect);
  EXPECT_EQ(p->initialPos, (Vec2{0, 800}));
  EXPECT_EQ(At(p), p->initialPos);
  EXPECT_TRUE(p->gameObject().activeSelf());  // never hidden

  const float t = p->effectTime;
  ASSERT_GT(t, 0);
  p->Show();
  EXPECT_EQ(tally->shown, 1);  // at once, not at the end of the slide
  // Without a level the stand-in content reads "fail".
  EXPECT_EQ(Child("Sliding/Content")->GetComponent<engine::UiText>()->text, "fail");
  const int frames = static_cast<int>(t * 60);
  Frames(frames / 2 - 1);  // the first step ran with Show
  EXPECT_NEAR(At(p).y, 400, 1);
  // A pause holds it where it is.
  engine::Time::SetTimeScale(0);
  Frames(10);
  EXPECT_NEAR(At(p).y, 400, 1);
  engine::Time::SetTimeScale(1);
  Frames(frames / 2 + 1);
  EXPECT_EQ(At(p), (Vec2{0, 0}));
  EXPECT_FALSE(p->IsSequenceRunning("MovePanel"));

  // A close halfway back, then a show, turns from where it is and tells "OnShow" again.
  p->Close();
  Frames(frames / 2 - 1);
  const Vec2 halfway = At(p);
  EXPECT_NEAR(halfway.y, 400, 1);
  p->Show();
  EXPECT_EQ(tally->shown, 2);
  EXPECT_LT(At(p).y, halfway.y);
  Frames(frames);
  EXPECT_EQ(At(p), (Vec2{0, 0}));
  p->Close();
  Frames(frames + 1);
  EXPECT_EQ(At(p), p->initialPos);
  EXPECT_EQ(tally->shown, 2);
}

TEST_F(PanelTest, ASwitchedPanelStartsHiddenAndShowsOnTop) {
  for (const char* name : {"Switched", "Dormant"}) {
    SCOPED_TRACE(name);
    engine::Object* o = Child(name);
    EXPECT_FALSE(o->activeSelf());
    UIPanel* p = o->GetComponent<UIPanel>();
    ShowTally* tally = o->AddComponent<ShowTally>();
    p->Show();
    Frames(2);
    // One that was never switched on before wakes up shown, not hidden by its own start.
    EXPECT_TRUE(o->activeInHierarchy());
    EXPECT_EQ(o->transform().GetSiblingIndex(), rt->FindObject("Canvas")->transform().childCount() - 1);
    EXPECT_EQ(tally->shown, 1);
    p->Show();
    EXPECT_EQ(tally->shown, 2);
    p->Close();
    EXPECT_FALSE(o->activeSelf());
  }
}

class PopupTest : public PanelTest {
 protected:
  Popup* Make(engine::Vec3 point, const std::string& text, bool fromTemplate = true) {
    engine::Object* o;
    if (fromTemplate) {
      o = engine::Instantiate(engine::Resources::LoadTemplate("Popup"));
    } else {
      o = engine::CreateObject("Popup");
      o->AddComponent<engine::UiRect>();
      o->AddComponent<engine::UiText>();
      o->AddComponent<Popup>();
    }
    Popup* p = o->GetComponent<Popup>();
    p->collisionPoint = point;
    p->popupString = text;
    return p;
  }
  static engine::Vec3 ScreenOf(engine::Vec3 world) { return engine::Camera::main()->WorldToScreenPoint(world); }
};

TEST_F(PopupTest, ItRisesOverItsPointAndFollowsTheCamera) {
  const engine::Vec3 point{2, 1, 0};
  Popup* p = Make(point, "Headshot!");
  Frames(1);
  EXPECT_EQ(p->transform().parent(), &rt->FindObject("Canvas")->transform());
  EXPECT_EQ(p->text->text, "Headshot!");
  const engine::Vec3 s = ScreenOf(point);
  const float dt = 1.0f / 60;
  // Its first frame ran right after its start: one easing step up from the point.
  EXPECT_NEAR(p->transform().position().x, s.x, 1e-3);
  float y = s.y + p->distance * std::clamp(dt * p->speedUp, 0.0f, 1.0f);
  EXPECT_NEAR(p->transform().position().y, y, 1e-3);
  Frames(1);
  y += (s.y + p->distance - y) * dt * p->speedUp;
  EXPECT_NEAR(p->transform().position().y, y, 1e-3);
  EXPECT_NEAR(p->text->color.a, 1.05f - p->time / p->popupTime, 1e-5);

  // The camera moves one unit right: the text moves left by one unit of screen.
  engine::Camera* cam = engine::Camera::main();
  const float ppu = cam->PixelsPerUnitAt(10);
  cam->transform().Translate({1, 0, 0});
  Frames(1);
  EXPECT_NEAR(p->transform().position().x, s.x - ppu, 1e-2);
  EXPECT_GT(p->transform().position().y, y);
}

TEST_F(PopupTest, WithTheDefaultsItLivesSixTenthsAndFadesToAlmostNothing) {
  Popup* p = Make({0, 0, 0}, "x", false);
  EXPECT_FLOAT_EQ(p->popupTime, 0.6f);
  EXPECT_FLOAT_EQ(p->distance, 1);
  EXPECT_FLOAT_EQ(p->speedUp, 1);
  engine::Ref<Popup> ref(p);
  Frames(1);
  float lastAlpha = 2;
  int frames = 1;
  while (ref && frames < 100) {
    lastAlpha = ref->text->color.a;
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 37);  // removed at the end of the frame that reaches 0.6 s
  EXPECT_NEAR(lastAlpha, 0.05f, 0.02f);
}

TEST_F(PopupTest, SlowMotionStretchesItsLifeInRealTime) {
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    engine::Time::SetTimeScale(scale);
    engine::Ref<Popup> p(Make({0, 0, 0}, "x"));
    const float life = p->popupTime;
    const double start = rt->time().realTime;
    while (p) Frames(1, 0.01);
    EXPECT_NEAR(rt->time().realTime - start, life / scale, 0.011);
  }
}

}  // namespace
