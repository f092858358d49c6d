// The shipped screens with the shipped advertising gateway and its house client: the
// gateway is there from the first scene, the banner's strip is left to the banner, the
// card's close control is clear of every game control, and pop-ups stay in the scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_mask.hpp"
#include "game/level/level_manager.hpp"
#include "game/screens/main_menu.hpp"
#include "game/screens/options_panel.hpp"
#include "game/screens/result_panel.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/services/ads_manager.hpp"
#include "game/services/gdpr.hpp"
#include "game/services/house_advert_client.hpp"
#include "game/widgets/popup.hpp"
#include "screens_fixture.hpp"

namespace {

using engine::UiRect;
using game::AdsManager;
using game::HouseAdvertClient;
using game::LevelManager;

struct Box {
  float x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box ScreenBoxOf(const engine::Object& o) {
  engine::Vec3 c[4];
  o.GetComponent<UiRect>()->GetWorldCorners(c);
  return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y)};
}

// What of `o` is drawn: its box cut to the window of every mask above it (a scrolling
// grid's rows beyond its window are not drawn). Empty when nothing of it shows.
Box VisibleBoxOf(const engine::Object& o) {
  Box b = ScreenBoxOf(o);
  for (const engine::Transform* t = o.transform().parent(); t; t = t->parent()) {
    const engine::Object& up = t->gameObject();
    if (!up.GetComponent<engine::UiMask>() || !up.GetComponent<UiRect>()) continue;
    const Box w = ScreenBoxOf(up);
    b = {std::max(b.x0, w.x0), std::max(b.y0, w.y0), std::min(b.x1, w.x1), std::min(b.y1, w.y1)};
  }
  return b;
}

class AdvertScreensTest : public screens_testing::ScreensTest {
 protected:
  HouseAdvertClient& House() {
    auto* h = dynamic_cast<HouseAdvertClient*>(&game::Adverts());
    EXPECT_NE(h, nullptr);
    return *h;
  }
  // The level scene on the shipped catalogue, at level `index` (zero-based).
  void OpenLevel(int index) {
    Open("LevelScene");
    Record().curLevel = index;  // read by the level's start, in the first frame
    Frames(2);
    lm = LevelManager::Instance();
    ASSERT_NE(lm, nullptr);
  }
  void WinAndShowResult() {
    lm->enemiesAlive = 1;
    lm->SetEnemiesAlive(0);
    RunSeconds(2.6);
  }
  // The buttons of the scene's own canvases that a player can press now.
  std::vector<engine::UiButton*> GameButtons() {
    std::vector<engine::UiButton*> out;
    for (engine::Canvas* c : engine::FindAll<engine::Canvas>()) {
      if (!c->fitFreeArea) continue;  // the banner and the card are the advert's own
      for (engine::UiButton* b : c->gameObject().GetComponentsInChildren<engine::UiButton>())
        if (b->enabled() && b->gameObject().activeInHierarchy()) out.push_back(b);
    }
    return out;
  }
  float StripTop() { return rt->GetSystem<engine::UiSystem>().reserved().bottom; }

  LevelManager* lm = nullptr;
};

TEST_F(AdvertScreensTest, TheGatewayStartsWithTheFirstSceneAndHasBothAdvertsReadyAtTheFirstResult) {
  rt->settings().SetInt(game::GDPR::kSettingsKey, 1);  // answered before: straight on
  Open("Consent");
  Frames(1);
  AdsManager* first = engine::FindFirst<AdsManager>();
  ASSERT_NE(first, nullptr) << "the first scene holds no advertising gateway";
  Frames(2);
  ASSERT_EQ(rt->activeScene().name, "MainMenu");
  Tap("Canvas/PlayButton");
  RunSeconds(0.6);
  ASSERT_EQ(rt->activeScene().name, "LevelSelect");
  Tap("Canvas/LevelWindow/Levels/LvlButton");
  Frames(2);
  ASSERT_EQ(rt->activeScene().name, "LevelScene");
  lm = LevelManager::Instance();
  lm->enemiesAlive = 1;
  lm->SetEnemiesAlive(0);
  auto* screen = engine::FindFirst<game::ResultPanel>();
  for (int i = 0; i < 300 && screen->titleText->text.empty(); ++i) Frames(1);
  ASSERT_FALSE(screen->titleText->text.empty()) << "the result screen never showed";

  // One gateway all along, the one the first scene made; the scenes' own copies gave way.
  EXPECT_EQ(engine::FindAll<AdsManager>().size(), 1u);
  EXPECT_EQ(engine::FindFirst<AdsManager>(), first);
  EXPECT_TRUE(House().started());
  EXPECT_TRUE(House().IsInterstitialReady(first->interstitialAdUnitId));
  EXPECT_TRUE(House().IsRewardedReady(first->rewardedAdUnitId));
  EXPECT_NE(House().banner(), nullptr);
  EXPECT_TRUE(first->bannerShown());
}

TEST_F(AdvertScreensTest, NoAdvertsMeansNoBannerAndOneOnScreenGoesAtOnce) {
  // A record that says so from the start: the banner never comes.
  Open("MainMenu");
  Record().noAds = true;
  RunSeconds(3);
  EXPECT_EQ(House().banner(), nullptr);
  EXPECT_EQ(StripTop(), 0);

  // A banner on screen, then the record changes: it goes in the next frames and the
  // menu has the whole screen again.
  Relaunch();
  Open("MainMenu");
  Record().noAds = false;
  RunSeconds(3);
  ASSERT_NE(House().banner(), nullptr);
  rt->GetSystem<engine::UiSystem>().Layout();
  EXPECT_GT(StripTop(), 40);
  auto* canvas = Find("Canvas")->GetComponent<engine::Canvas>();
  EXPECT_LT(canvas->scaleFactor(), 1);
  Record().noAds = true;
  Frames(2);
  rt->GetSystem<engine::UiSystem>().Layout();
  EXPECT_EQ(House().banner(), nullptr);
  EXPECT_EQ(StripTop(), 0);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
}

// Nothing of a screen lies under the banner, whatever the screen's shape.
TEST_F(AdvertScreensTest, EveryScreenIsLaidOutAboveTheBanner) {
  struct Size {
    int w, h;
  };
  for (Size size : {Size{1280, 720}, Size{960, 720}, Size{2400, 1080}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    engine::Input::SetScreenSize(size.w, size.h);
    auto check = [&](const std::string& screen) {
      SCOPED_TRACE(screen);
      ASSERT_NE(House().banner(), nullptr);
      rt->GetSystem<engine::UiSystem>().Layout();
      const float top = StripTop();
      EXPECT_GT(top, 0);
      for (engine::Canvas* c : engine::FindAll<engine::Canvas>()) {
        if (!c->fitFreeArea) continue;
        for (engine::UiGraphic* g : c->gameObject().GetComponentsInChildren<engine::UiGraphic>()) {
          if (!g->enabled() || !g->gameObject().activeInHierarchy()) continue;
          const Box b = VisibleBoxOf(g->gameObject());
          if (b.x1 <= b.x0 || b.y1 <= b.y0 || b.y0 >= size.h) continue;  // nothing, or off screen
          EXPECT_GE(b.y0, top - 0.5f) << g->gameObject().Path() << " lies under the banner";
        }
        // A window onto a scrolling list ends above the banner too.
        for (engine::UiMask* m : c->gameObject().GetComponentsInChildren<engine::UiMask>()) {
          if (!m->gameObject().activeInHierarchy() || !m->gameObject().GetComponent<UiRect>()) continue;
          const Box w = ScreenBoxOf(m->gameObject());
          if (w.x1 <= w.x0 || w.y1 <= w.y0 || w.y0 >= size.h) continue;
          EXPECT_GE(w.y0, top - 0.5f) << m->gameObject().Path() << " opens under the banner";
        }
      }
    };
    Open("MainMenu");
    RunSeconds(2);
    check("main menu");
    Find("Canvas/Options")->GetComponent<game::OptionsPanel>()->Show();
    RunSeconds(0.5);
    check("options");
    Open("LevelSelect");
    Frames(2);
    check("level selection");
    OpenLevel(0);
    check("level");
    WinAndShowResult();
    check("result");
    Relaunch();
  }
}

// The close control of a full-screen advert stands where no screen has a control of its
// own: a press meant for the game never closes an advert, and the other way round.
TEST_F(AdvertScreensTest, TheAdvertsCloseControlIsNeverOverAGameControl) {
  struct Size {
    int w, h;
  };
  for (Size size : {Size{1280, 720}, Size{960, 720}, Size{1024, 768}, Size{2400, 1080}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    engine::Input::SetScreenSize(size.w, size.h);
    auto check = [&](const std::string& screen) {
      SCOPED_TRACE(screen);
      engine::Object* card = engine::Instantiate(std::string("AdCard"), engine::Vec3{}, engine::Quat{});
      ASSERT_NE(card, nullptr);
      rt->GetSystem<engine::UiSystem>().Layout();
      const Box close = ScreenBoxOf(card->transform().Find("Close")->gameObject());
      std::vector<engine::UiButton*> buttons = GameButtons();
      EXPECT_FALSE(buttons.empty());
      for (engine::UiButton* b : buttons)
        EXPECT_FALSE(close.Overlaps(ScreenBoxOf(b->gameObject()))) << "over " << b->gameObject().Path();
      engine::Destroy(card);
      Frames(1);
    };
    Open("MainMenu");
    RunSeconds(2);
    check("main menu");
    Find("Menu")->GetComponent<game::MainMenu>()->AskQuit();
    Frames(1);
    check("quit question");
    Find("Menu")->GetComponent<game::MainMenu>()->CancelQuit();
    Find("Canvas/Options")->GetComponent<game::OptionsPanel>()->Show();
    Frames(1);
    check("options");
    Open("LevelSelect");
    Frames(2);
    check("level selection");
    OpenLevel(0);
    check("level");
    Tap("Canvas/PauseButton");
    check("paused");
    OpenLevel(0);
    WinAndShowResult();
    check("won");
    OpenLevel(0);
    lm->SetGameOver(true);
    RunSeconds(1);
    check("lost");
    Relaunch();
  }
}

// A pop-up is the level scene's: on its canvas while the banner (kept across scenes)
// is up, and gone with the scene; its words are the player's language.
TEST_F(AdvertScreensTest, PopUpsBelongToTheLevelSceneAndSpeakThePlayersLanguage) {
  UseLanguage("ru_RU.UTF-8");
  OpenLevel(0);
  RunSeconds(2);
  ASSERT_NE(House().banner(), nullptr);
  lm->ShowPopup({0, 0}, "Headshot!");
  Frames(1);
  game::Popup* popup = engine::FindFirst<game::Popup>();
  ASSERT_NE(popup, nullptr);
  engine::Transform* root = &popup->transform();
  while (root->parent()) root = root->parent();
  EXPECT_EQ(&root->gameObject(), Find("Canvas"));
  EXPECT_FALSE(root->gameObject().persistent());
  EXPECT_EQ(popup->text->text, "В голову!");
  // A word the file lacks shows as given rather than vanish.
  lm->ShowPopup({0, 0}, "Combo x3");
  Frames(1);
  std::vector<std::string> texts;
  for (game::Popup* p : engine::FindAll<game::Popup>()) texts.push_back(p->text->text);
  EXPECT_THAT(texts, testing::Contains("Combo x3"));
}

// No rewarded advert ready: the skip button shows it is waiting, and a press says so.
TEST_F(AdvertScreensTest, SkipWithNoRewardedAdvertReadySaysSoAndShowsItIsWaiting) {
  OpenLevel(0);
  ASSERT_FALSE(House().IsRewardedReady(AdsManager::Instance()->rewardedAdUnitId)) << "loaded already";
  lm->SetGameOver(true);
  Frames(2);
  auto* screen = engine::FindFirst<game::ResultPanel>();
  EXPECT_TRUE(screen->skipWaiting());
  const std::string first = screen->skipLabel->text;
  EXPECT_TRUE(first.starts_with("Loading")) << first;
  RunSeconds(0.4);
  EXPECT_NE(screen->skipLabel->text, first) << "the waiting label stands still";
  Tap("Canvas/ResultPanel/Result/SkipButton");
  std::vector<std::string> notes;
  for (game::Popup* p : engine::FindAll<game::Popup>()) notes.push_back(p->text->text);
  EXPECT_THAT(notes, testing::Contains("No video yet. Try again in a moment."));
  EXPECT_EQ(House().card(), nullptr);

  // Once one has loaded, the button reads as itself again and a press shows it.
  RunSeconds(3);
  ASSERT_TRUE(House().IsRewardedReady(AdsManager::Instance()->rewardedAdUnitId));
  EXPECT_FALSE(screen->skipWaiting());
  EXPECT_EQ(screen->skipLabel->text, "Skip level");
  Tap("Canvas/ResultPanel/Result/SkipButton");
  Frames(1);
  EXPECT_NE(House().card(), nullptr);
}

}  // namespace
