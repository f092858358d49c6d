#pragma once
// A press and release on the button (both over it) is a click: it runs the `onClick`
// actions from the scene, then the listeners added by code. The target graphic (the
// button's own image unless set) shows the normal, pressed or disabled look: a tint and
// optionally another sprite. A button that is not interactable ignores the pointer.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/action.hpp"
#include "engine/core/reflect.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace engine {

class UiButton : public Behaviour {
  RICO_COMPONENT(UiButton, Behaviour)
 public:
  bool interactable = true;
  ActionList onClick;
  Ref<UiGraphic> targetGraphic;
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  std::string pressedSprite;
  std::string disabledSprite;

  static void Describe(TypeBuilder<UiButton>& t);

  // Returns an id for RemoveListener.
  int AddListener(std::function<void()> f);
  void RemoveListener(int id);
  void RemoveAllListeners() { listeners_.clear(); }
  // What a click does; ignored while not interactable or inactive.
  void Click();
  bool pressed() const { return pressed_; }
  void SetPressed(bool p) { pressed_ = p; }
  // Applies the look of the current state to the target graphic.
  void ApplyLook();

  void OnCreate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextId_ = 1;
  bool pressed_ = false;
};

}  // namespace engine
