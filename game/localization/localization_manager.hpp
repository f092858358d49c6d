#pragma once
// Words of the screens in the player's language, from the XML language file
// (assets/lang/words.xml). The language follows the device: Russian devices get "RU",
// every other device "EN". The current tag is kept in the stored settings under
// "SLanguageL".

#include <map>
#include <string>
#include <vector>

#include "engine/core/reflect.hpp"

namespace game {

class LocalizationManager : public engine::Behaviour {
  RICO_COMPONENT(LocalizationManager, engine::Behaviour)
 public:
  // The manager used by every look-up: the most recently created one.
  static LocalizationManager* Instance();

  // Elements below "Data" nest at most this deep; a deeper file is refused.
  static constexpr size_t kMaxDepth = 256;

  std::vector<std::string> tags = {"RU", "EN"};
  std::string languageFile = "lang/words.xml";  // a text asset
  std::string lang;
  std::map<std::string, std::map<std::string, std::string>> languages;

  void OnCreate() override;
  void OnDestroy() override;

  // The word for key in the current language, or in lan. A key the file lacks reads as
  // the key itself, so a missing word shows up on screen instead of an empty label.
  std::string GetWord(const std::string& key) const { return GetWord(lang, key); }
  std::string GetWord(const std::string& lan, const std::string& key) const;
  void SetLang(const std::string& lan);
  const std::string& Lang() const { return lang; }
  void SetLangProperty(const std::string& lan);
  const std::string& GetLang() const { return lang; }

  // Reads the language file's text; false (one log line) when it cannot be used.
  bool LoadFromText(const std::string& xml);

  static constexpr const char* kSettingsKey = "SLanguageL";

  static void Describe(engine::TypeBuilder<LocalizationManager>& t) {
    t.Field("tags", &LocalizationManager::tags).Field("languageFile", &LocalizationManager::languageFile);
  }

 private:
  static inline engine::Ref<LocalizationManager> instance_;
};

}  // namespace game
