#pragma once
// The level's result screen: what the player sees when a level is won, lost or paused.
// It sits on a child of the sliding UIPanel that LevelManager shows; the panel's
// "OnShow" message runs OnShow here. A win is rated by the bullets left, opens the next
// level and keeps the best stars; menu, restart and next level go through an
// interstitial advert, and skipping a lost level through a rewarded one.
//
// While no rewarded advert is ready the skip button says it is waiting (its label
// reads "Loading" with running dots and it dims), and a press on it tells the player
// so in a short pop-up instead of doing nothing.

#include <cstdint>
#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/widgets/ui_panel.hpp"

namespace game {

class ResultPanel : public engine::Behaviour {
  RICO_COMPONENT(ResultPanel, engine::Behaviour)
 public:
  // The advert placement this screen reports.
  static constexpr const char* kPlacement = "ResultPanel";

  engine::Ref<engine::UiText> titleText;
  engine::Ref<engine::UiButton> menuButton;
  engine::Ref<engine::UiButton> noAdsButton;
  engine::Ref<engine::UiButton> continueButton;
  engine::Ref<engine::UiButton> nextLevelButton;
  engine::Ref<engine::UiButton> skipLevelButton;
  engine::Ref<engine::UiImage> starsPanel;
  engine::Template starTemplate;
  engine::Ref<UIPanel> parentUIPanel;
  engine::Ref<engine::UiText> skipLabel;  // the skip button's label
  engine::Template noticeTemplate;         // a pop-up for a word to the player
  std::string skipKey = "Skip";
  std::string waitingKey = "AdLoading";
  std::string noAdvertKey = "NoRewardedAd";

  void OnStart() override;
  void OnUpdate() override;
  // The skip button shows that no rewarded advert is ready yet.
  bool skipWaiting() const { return skipWaiting_; }

  // Runs each time the panel is shown.
  void OnShow();

  void OnContinueClick();
  void OnMenuClick();
  void OnRestartClick();
  void OnNextLevelClick();
  void OnSkipLevelClick();
  void NoAdsClick();

  // The ways out, run by the advert manager once its advert is over.
  void ToMenu();
  void Restart();
  void NextLevel();
  void SkipLevel();

  // Adds `count` stars one by one, in real time, so they appear at the same pace
  // whatever the time scale.
  engine::Sequence ShowStars(int count);

  static void Describe(engine::TypeBuilder<ResultPanel>& t) {
    t.Field("titleText", &ResultPanel::titleText)
        .Field("menuButton", &ResultPanel::menuButton)
        .Field("noAdsButton", &ResultPanel::noAdsButton)
        .Field("continueButton", &ResultPanel::continueButton)
        .Field("nextLevelButton", &ResultPanel::nextLevelButton)
        .Field("skipLevelButton", &ResultPanel::skipLevelButton)
        .Field("starsPanel", &ResultPanel::starsPanel)
        .Field("starTemplate", &ResultPanel::starTemplate)
        .Field("parentUIPanel", &ResultPanel::parentUIPanel)
        .Field("skipLabel", &ResultPanel::skipLabel)
        .Field("noticeTemplate", &ResultPanel::noticeTemplate)
        .Field("skipKey", &ResultPanel::skipKey)
        .Field("waitingKey", &ResultPanel::waitingKey)
        .Field("noAdvertKey", &ResultPanel::noAdvertKey)
        .Op("OnShow", &ResultPanel::OnShow)
        .Op("OnContinueClick", &ResultPanel::OnContinueClick)
        .Op("OnMenuClick", &ResultPanel::OnMenuClick)
        .Op("OnRestartClick", &ResultPanel::OnRestartClick)
        .Op("OnNextLevelClick", &ResultPanel::OnNextLevelClick)
        .Op("OnSkipLevelClick", &ResultPanel::OnSkipLevelClick)
        .Op("NoAdsClick", &ResultPanel::NoAdsClick)
        .Op("ToMenu", &ResultPanel::ToMenu)
        .Op("Restart", &ResultPanel::Restart)
        .Op("NextLevel", &ResultPanel::NextLevel)
        .Op("SkipLevel", &ResultPanel::SkipLevel)
        .Op("ShowStars", &ResultPanel::ShowStars);
  }

 private:
  void SetTitle(const char* key);
  void ShowSkipWaiting(bool waiting);
  // A pop-up just above the element, on this scene's canvas.
  void Notice(const std::string& key, const engine::Object& over);
  bool skipWaiting_ = false;
  int dots_ = -1;
  // Stars shown by an earlier OnShow of this screen; a second show replaces them.
  std::vector<engine::Ref<engine::Object>> shownStars_;
};

}  // namespace game
