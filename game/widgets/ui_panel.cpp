#include "game/widgets/ui_panel.hpp"

#include <algorithm>
#include <cmath>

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
  open_ = true;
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
  open_ = false;
  if (effect) {
    StartSequence(kSlide, MovePanel(HiddenPos()));
  } else {
    gameObject().SetActive(false);
  }
}

engine::Vec2 UIPanel::HiddenPos() const {
  if (!PanelRect) return initialPos;
  const engine::Vec2 parent = PanelRect->parentSize(), own = PanelRect->rectSize();
  // Offsets from the centre at which the panel's rectangle no longer overlaps its parent's.
  const float clearX = (parent.x + own.x) * 0.5f, clearY = (parent.y + own.y) * 0.5f;
  float scale = 0;
  if (std::fabs(initialPos.x) > 1e-3f) scale = clearX / std::fabs(initialPos.x);
  if (std::fabs(initialPos.y) > 1e-3f) {
    const float y = clearY / std::fabs(initialPos.y);
    scale = scale > 0 ? std::min(scale, y) : y;
  }
  // A designed place that already clears the screen (or the centre itself) stays as it is.
  if (!(scale > 1) || !std::isfinite(scale)) return initialPos;
  return {initialPos.x * scale, initialPos.y * scale};
}

void UIPanel::OnLateUpdate() {
  if (!effect || open_ || !PanelRect || IsSequenceRunning(kSlide)) return;
  const engine::Vec2 hidden = HiddenPos();
  const engine::Vec2 now = PanelRect->anchoredPosition();
  if (std::fabs(now.x - hidden.x) > 1e-3f || std::fabs(now.y - hidden.y) > 1e-3f) PanelRect->SetAnchoredPosition(hidden);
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
