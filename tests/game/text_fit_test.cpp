// Every text a player reads on the shipped screens, in both languages, measured with
// the real font against the box it is drawn in: it fits (after shrinking where the
// text may shrink), and no label runs under an icon beside it in the same button.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_device.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/level/level_manager.hpp"
#include "game/localization/localization_manager.hpp"
#include "game/screens/main_menu.hpp"
#include "game/screens/options_panel.hpp"
#include "game/screens/result_panel.hpp"
#include "game/services/gdpr.hpp"
#include "game/services/house_advert_client.hpp"
#include "screens_fixture.hpp"
#include "support/http_server.hpp"

namespace {

using engine::UiText;

struct Box {
  float x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 - 0.5f && o.x0 < x1 - 0.5f && y0 < o.y1 - 0.5f && o.y0 < y1 - 0.5f; }
};

class TextFitTest : public screens_testing::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string err;
    device = engine::RenderDevice::CreateOffscreen(64, 64, &err);
    ASSERT_NE(device, nullptr) << err;
  }
  void TearDown() override {
    device.reset();
    ScreensTest::TearDown();
  }

  // Every text on screen now: its words fit its box, and its drawn block keeps clear
  // of the images beside it (an icon in the same button).
  void MeasureScreen(const std::string& screen) {
    SCOPED_TRACE(screen);
    rt->GetSystem<engine::UiSystem>().Layout();
    int measured = 0;
    for (UiText* t : engine::FindAll<UiText>()) {
      if (!t->enabled() || t->text.empty() || t->color.a <= 0) continue;
      ++measured;
      Measure(*t);
    }
    EXPECT_GT(measured, 0) << "no text on this screen";
    ++screens;
  }
  void Measure(UiText& t) {
    engine::Object& o = t.gameObject();
    auto* rect = o.GetComponent<engine::UiRect>();
    ASSERT_NE(rect, nullptr) << o.Path();
    const float scale = o.transform().lossyScale().y;
    const engine::Vec2 box = rect->rectSize();
    const UiText::Fitted f = t.Fit(*device, box, scale);
    EXPECT_TRUE(f.fits) << o.Path() << ": \"" << t.text << "\" is " << f.size.x << "x" << f.size.y
                        << " at size " << f.fontSize << " in a box of " << box.x << "x" << box.y;
    ++texts;
    // Where the block is drawn, as UiText lays it out in its rectangle (screen pixels).
    const engine::UiRect::Area& a = rect->rect();
    const int ha = engine::HorizontalOf(t.alignment);
    const float x = ha == 0 ? a.x : ha == 1 ? a.x + (a.width - f.size.x) * 0.5f : a.x + a.width - f.size.x;
    const engine::Vec3 p0 = o.transform().TransformPoint({x, a.y, 0});
    const engine::Vec3 p1 = o.transform().TransformPoint({x + f.size.x, a.y + a.height, 0});
    const Box drawn{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
    engine::Transform* parent = o.transform().parent();
    auto* parentRect = parent ? parent->gameObject().GetComponent<engine::UiRect>() : nullptr;
    if (!parentRect) return;
    const float parentArea = parentRect->rectSize().x * parentRect->rectSize().y;
    for (engine::Transform* sibling : parent->children()) {
      if (sibling == &o.transform() || !sibling->gameObject().activeInHierarchy()) continue;
      auto* image = sibling->gameObject().GetComponent<engine::UiImage>();
      if (!image || image->sprite.empty() || !image->enabled()) continue;
      // An icon beside the words, not a backing or an overlay over the whole button.
      const engine::Vec2 size = sibling->gameObject().GetComponent<engine::UiRect>()->rectSize();
      if (size.x * size.y > parentArea * 0.25f) continue;
      engine::Vec3 c[4];
      sibling->gameObject().GetComponent<engine::UiRect>()->GetWorldCorners(c);
      const Box icon{std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                     std::max(c[0].y, c[2].y)};
      EXPECT_FALSE(drawn.Overlaps(icon)) << o.Path() << ": \"" << t.text << "\" runs under "
                                         << sibling->gameObject().Path();
    }
  }
  game::LevelManager* OpenLevel(int index) {
    Open("LevelScene");
    Record().curLevel = index;
    Frames(3);
    return game::LevelManager::Instance();
  }
  std::string Word(const std::string& key) { return game::LocalizationManager::Instance()->GetWord(key); }

  void EveryScreen() {
    // Main menu, its options and its quit question.
    Open("MainMenu");
    RunSeconds(2);  // the banner is up
    MeasureScreen("main menu");
    Find("Canvas/Options")->GetComponent<game::OptionsPanel>()->Show();
    RunSeconds(0.5);
    MeasureScreen("options");
    Find("Canvas/Options")->GetComponent<game::OptionsPanel>()->Close();
    Find("Menu")->GetComponent<game::MainMenu>()->AskQuit();
    Frames(1);
    MeasureScreen("quit question");

    Open("LevelSelect");
    Frames(2);
    MeasureScreen("level selection");

    // The first level for a new player: its number, the hint, a pop-up.
    game::LevelManager* lm = OpenLevel(0);
    ASSERT_NE(lm, nullptr);
    lm->ShowPopup({0, 0}, "Headshot!");
    Frames(2);
    MeasureScreen("level 1");
    // Paused, and each headline of the screen in the title's box.
    Tap("Canvas/PauseButton");
    MeasureScreen("paused");
    auto* screen = engine::FindFirst<game::ResultPanel>();
    for (const char* key : {"Fail", "Good", "Great", "Perfect"}) {
      SCOPED_TRACE(key);
      screen->titleText->SetText(Word(key));
      Measure(*screen->titleText);
    }
    // Lost, with the skip button waiting and its pop-up said.
    lm = OpenLevel(11);
    lm->SetGameOver(true);
    Frames(2);
    Tap("Canvas/ResultPanel/Result/SkipButton");
    MeasureScreen("lost, waiting for a rewarded advert");
    for (int dots = 0; dots <= 3; ++dots) {
      screen = engine::FindFirst<game::ResultPanel>();
      screen->skipLabel->SetText(Word("AdLoading") + std::string(static_cast<size_t>(dots), '.'));
      Measure(*screen->skipLabel);
    }
    // The won screen's next button.
    lm = OpenLevel(0);
    lm->enemiesAlive = 1;
    lm->SetEnemiesAlive(0);
    RunSeconds(3);
    MeasureScreen("won");

    // The adverts' own cards.
    engine::Object* card = engine::Instantiate(std::string("AdCard"), engine::Vec3{}, engine::Quat{});
    card->GetComponent<game::HouseAdvertCard>()->StartCountdown(5);
    Frames(1);
    MeasureScreen("rewarded advert");
    engine::Destroy(card);
    Frames(1);

    // The consent screen: its sign of life, the question and both answers.
    // A service that answers late: the screen stays while it is measured.
    testing_support::HttpServer server({{"/json", {200, R"({"country":"DE"})", "", 20000}}});
    Open("Consent");
    auto* gdpr = engine::FindFirst<game::GDPR>();
    gdpr->linq = server.Url("/json");
    Frames(2);
    ASSERT_EQ(rt->activeScene().name, "Consent");
    ASSERT_TRUE(gdpr->waitingSign && gdpr->waitingSign->activeSelf());
    MeasureScreen("consent, looking up");
    gdpr->waitingSign->SetActive(false);
    for (auto* panel : {&gdpr->PanelQ, &gdpr->PanelY, &gdpr->PanelN}) {
      (*panel)->SetActive(true);
      Frames(2);
      MeasureScreen((*panel)->name());
      (*panel)->SetActive(false);
    }
  }

  std::shared_ptr<engine::RenderDevice> device;
  int screens = 0, texts = 0;
};

TEST_F(TextFitTest, EveryTextFitsItsBoxInEnglish) {
  EveryScreen();
  EXPECT_GE(screens, 12);
  EXPECT_GT(texts, 60);
}

TEST_F(TextFitTest, EveryTextFitsItsBoxInRussian) {
  UseLanguage("ru_RU.UTF-8");
  EveryScreen();
  EXPECT_GE(screens, 12);
  EXPECT_GT(texts, 60);
  // The words are Russian indeed.
  EXPECT_EQ(Word("Continue"), "Продолжить");
}

// The fitting itself: a word too long for its box is drawn smaller until it fits, and
// one that fits keeps its size; without fitting it stays as large and does not fit.
TEST_F(TextFitTest, ALongWordShrinksUntilItFits) {
  auto* o = rt->CreateObject("Label");
  auto* t = o->AddComponent<UiText>();
  t->bold = true;
  t->fontSize = 40;
  t->wrap = false;
  t->text = "Продолжить";
  t->bestFit = false;
  UiText::Fitted loose = t->Fit(*device, {150, 60}, 1);
  EXPECT_FALSE(loose.fits);
  EXPECT_FLOAT_EQ(loose.fontSize, 40);
  t->bestFit = true;
  UiText::Fitted fitted = t->Fit(*device, {150, 60}, 1);
  EXPECT_TRUE(fitted.fits);
  EXPECT_LT(fitted.fontSize, 40);
  EXPECT_LE(fitted.size.x, 150.5f);
  t->text = "Да";
  EXPECT_FLOAT_EQ(t->Fit(*device, {150, 60}, 1).fontSize, 40);
  // A wrapping text shrinks until its lines fit the height too.
  t->wrap = true;
  t->text = "Мы показываем рекламу, чтобы игра оставалась бесплатной.";
  UiText::Fitted lines = t->Fit(*device, {300, 90}, 1);
  EXPECT_TRUE(lines.fits);
  EXPECT_LE(lines.size.y, 90.5f);
}

}  // namespace
