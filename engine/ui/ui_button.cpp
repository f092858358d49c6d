/*
 * Keeps a button's pressed state, its click listeners and the look of its target graphic. UiSystem
 * drives it from the pointer: SetPressed and ApplyLook on press and release, then Click if the
 * release is over the same button. Its layout pass calls ApplyLook again, which picks up changes
 * made by code.
 */
#include "engine/ui/ui_button.hpp"

#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

RICO_REGISTER(UiButton)

void UiButton::Describe(TypeBuilder<UiButton>& t) {
  t.Field("interactable", &UiButton::interactable)
      .Field("onClick", &UiButton::onClick)
      .Field("targetGraphic", &UiButton::targetGraphic)
      .Field("normalColor", &UiButton::normalColor)
      .Field("pressedColor", &UiButton::pressedColor)
      .Field("disabledColor", &UiButton::disabledColor)
      .Field("pressedSprite", &UiButton::pressedSprite)
      .Field("disabledSprite", &UiButton::disabledSprite)
      .Op("Click", &UiButton::Click);
}

void UiButton::OnCreate() {
  if (!targetGraphic) targetGraphic = gameObject().GetComponent<UiGraphic>();
  Runtime::Current().GetSystem<UiSystem>().Add(this);
}

void UiButton::OnDestroy() {
  if (auto* ui = Runtime::Current().FindSystem<UiSystem>()) ui->Remove(this);
}

void UiButton::OnDisable() {
  // A button switched off in mid-press would otherwise come back still looking pressed.
  pressed_ = false;
  ApplyLook();
}

int UiButton::AddListener(std::function<void()> f) {
  int id = nextId_++;
  listeners_.emplace_back(id, std::move(f));
  return id;
}

void UiButton::RemoveListener(int id) {
  // Ids are handed out once and not reused, so an unknown or already removed id does nothing.
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void UiButton::Click() {
  if (!interactable || !IsActiveAndEnabled()) return;
  InvokeAll(onClick);
  // A listener may remove listeners, or the button itself with its scene.
  auto copy = listeners_;
  for (auto& [id, f] : copy)
    if (f) f();
}

void UiButton::ApplyLook() {
  UiGraphic* g = targetGraphic.get();
  if (!g) return;
  // Being disabled wins over being pressed. An empty sprite name here makes an image fall back to
  // its own sprite.
  if (!interactable) {
    g->stateTint = disabledColor;
    g->stateSprite = disabledSprite;
  } else if (pressed_) {
    g->stateTint = pressedColor;
    g->stateSprite = pressedSprite;
  } else {
    g->stateTint = normalColor;
    g->stateSprite.clear();
  }
}

}  // namespace engine
