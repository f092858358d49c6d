/*
 * Turns the real time since the object came on into a dot count from 0 to 3 on every update, and
 * rewrites the text only when that count changes.
 */
#include "game/widgets/waiting_dots.hpp"

#include <cmath>

#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "game/localization/localization_manager.hpp"

namespace game {

RICO_REGISTER(WaitingDots)

void WaitingDots::OnEnable() {
  if (!text) text = gameObject().GetComponentInChildren<engine::UiText>(true);
  since_ = engine::Time::realtimeSinceStartup();
  // No count is -1, so Show(0) gets past its comparison and writes the text afresh.
  dots_ = -1;
  Show(0);
}

void WaitingDots::OnUpdate() {
  const double t = engine::Time::realtimeSinceStartup() - since_;
  const float rate = dotsPerSecond > 0 ? dotsPerSecond : 3;
  // At 3 dots a second, 1.5 s gives floor(4.5) % 4 = 0: the cycle starts over.
  Show(static_cast<int>(std::floor(t * rate)) % 4);
}

void WaitingDots::Show(int dots) {
  if (dots == dots_ || !text) return;
  dots_ = dots;
  std::string word;
  if (!key.empty()) {
    LocalizationManager* words = LocalizationManager::Instance();
    word = words ? words->GetWord(key) : key;
  }
  // The dots are padded with spaces so that a centred word does not shift as they grow.
  text->SetText(word + std::string(static_cast<size_t>(dots), '.') + std::string(static_cast<size_t>(3 - dots), ' '));
}

}  // namespace game
