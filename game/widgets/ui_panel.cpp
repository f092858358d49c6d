#include "game/widgets/ui_panel.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"

namespace game {

RICO_REGISTER(UIPanel)

namespace {
constexpr const char* kSlide = "MovePanel";
}

void UIPanel::OnCreate() {
  PanelRect = gameObject().GetComponent<engine::UiRect>();
  if (PanelRect) {
    initialPos = PanelRect->anchoredPosition();
  } else if (effect) {
    engine::LogWarning(gameObject().Path() + ": UIPanel slides a UiRect, and its object has none");
  }
  if (!effect && !showing_) gameObject().SetActive(false);
}

void UIPanel::Show() {
  StopSequence(kSlide);
  if (effect) {
    StartSequence(kSlide, MovePanel({0, 0}));
  } else {
    // A panel that starts switched off in the scene is created by this very call.
    showing_ = true;
    gameObject().SetActive(true);
    showing_ = false;
    transform().SetAsLastSibling();
  }
  gameObject().BroadcastMessage("OnShow");
}

void UIPanel::Close() {
  StopSequence(kSlide);
  if (effect) {
    StartSequence(kSlide, MovePanel(initialPos));
  } else {
    gameObject().SetActive(false);
  }
}

engine::Sequence UIPanel::MovePanel(engine::Vec2 targetPos) {
  if (!PanelRect) co_return;
  const engine::Vec2 start = PanelRect->anchoredPosition();
  float counter = 0;
  for (;;) {
    // No slide time is an instant move (and no division by zero while paused).
    counter = effectTime > 0 ? counter + engine::Time::deltaTime() / effectTime : 1;
    if (!PanelRect) co_return;
    PanelRect->SetAnchoredPosition(engine::Vec2::Lerp(start, targetPos, std::clamp(counter, 0.0f, 1.0f)));
    if (counter >= 1) co_return;
    co_await engine::NextFrame{};
  }
}

}  // namespace game
