// The XML language file, read by the manager the screens use.

#include "engine/core/object.hpp"
#include "fuzz_support.hpp"
#include "game/localization/localization_manager.hpp"

// Every input goes to the same manager, so a load also meets whatever earlier inputs left in it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static game::LocalizationManager* manager = [] {
    engine::Runtime& rt = fuzzing::Engine();
    return rt.CreateObject("Localization")->AddComponent<game::LocalizationManager>();
  }();
  manager->LoadFromText(std::string(fuzzing::Text(data, size)));
  // Looks up each loaded pair once; the words returned are not checked.
  for (const auto& [lang, words] : manager->languages)
    for (const auto& [key, word] : words) (void)manager->GetWord(lang, key);
  return 0;
}
