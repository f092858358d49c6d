#pragma once
// Puts the word for `key` into the first UI text on its object or below it, when its
// screen starts (and again on RefreshString).

#include <string>

#include "engine/core/reflect.hpp"

namespace game {

class LocaleString : public engine::Behaviour {
  RICO_COMPONENT(LocaleString, engine::Behaviour)
 public:
  std::string key;

  void OnStart() override { RefreshString(); }
  void RefreshString();

  static void Describe(engine::TypeBuilder<LocaleString>& t) {
    t.Field("key", &LocaleString::key).Op("RefreshString", &LocaleString::RefreshString);
  }
};

}  // namespace game
