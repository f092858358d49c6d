/*
 * Runs a LocalizationManager under chosen locale variables and checks the words it gives back. The
 * fixture saves and clears those variables before each test and restores them afterwards, so a
 * test sets its own first and only then calls Make(), which adds the manager that reads them.
 * Other tests pass XML text straight to LoadFromText and check what missing words, broken markup
 * and deep nesting leave in the table. The last one follows a word from the manager through a
 * LocaleString into a text object.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/ui_text.hpp"
#include "game/localization/locale_string.hpp"
#include "game/localization/localization_manager.hpp"
#include "support/test_runtime.hpp"

using game::LocalizationManager;

namespace {

class Localization : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    for (const char* v : kLocaleVariables) {
      // The value is copied into a string before unsetenv, which may invalidate the pointer from
      // getenv. Only variables that were set get an entry, so TearDown can tell an empty value
      // from an absent one.
      if (const char* old = getenv(v)) saved_[v] = old;
      // The device language comes from these; each test sets the ones it needs.
      unsetenv(v);
    }
  }
  void TearDown() override {
    // A variable that was absent before the test is removed again, so nothing a test sets reaches
    // the next one.
    for (const char* v : kLocaleVariables) {
      if (saved_.contains(v)) setenv(v, saved_[v].c_str(), 1);
      else unsetenv(v);
    }
    RuntimeTest::TearDown();
  }
  static constexpr const char* kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  LocalizationManager* Make() {
    return rt->CreateObject("Localization")->AddComponent<LocalizationManager>();
  }
  std::map<std::string, std::string> saved_;
};

TEST_F(Localization, TheDeviceLanguageChoosesTheWordsAndIsStored) {
  struct Case {
    const char* lang;
    const char* tag;
    const char* pause;
  };
  // German has no words of its own here, so it ends as EN both in Lang() and in the stored
  // setting.
  for (Case c : {Case{"ru_RU.UTF-8", "RU", "Пауза"}, Case{"en_GB.UTF-8", "EN", "Pause"},
                 Case{"de_DE.UTF-8", "EN", "Pause"}}) {
    SCOPED_TRACE(c.lang);
    setenv("LC_ALL", c.lang, 1);
    setenv("LANG", c.lang, 1);
    // A tag stored by an earlier run does not choose the language.
    engine::Settings::SetString(LocalizationManager::kSettingsKey, "XX");
    auto* m = Make();
    // Managers from earlier rounds of this loop are not destroyed, so the instance has to be the
    // newest one.
    EXPECT_EQ(LocalizationManager::Instance(), m);
    EXPECT_EQ(m->Lang(), c.tag);
    EXPECT_EQ(engine::Settings::GetString(LocalizationManager::kSettingsKey), c.tag);
    EXPECT_EQ(m->GetWord("Pause"), c.pause);
    // The other language's word, without switching.
    EXPECT_EQ(m->GetWord("RU", "Perfect"), "Идеально");
    EXPECT_EQ(m->GetWord("EN", "Perfect"), "Perfect");
    EXPECT_EQ(m->Lang(), c.tag);
  }
}

// A desktop user's language settings, in the order the platform reads them: whichever
// variable speaks first names the language, and any "ru..." is Russian.
TEST_F(Localization, TheLanguageVariablesSpeakInThePlatformsOrder) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> vars;
    const char* tag;
  };
  // In the second case LANGUAGE lists English before Russian and LC_ALL says Russian, yet the
  // result is EN: the first entry of the first variable decides. Ukrainian in the last case is not
  // Russian and falls back to EN.
  const Case cases[] = {
      {{{"LANGUAGE", "ru"}, {"LANG", "en_US.UTF-8"}}, "RU"},
      {{{"LANGUAGE", "en_US:ru_RU"}, {"LC_ALL", "ru_RU.UTF-8"}}, "EN"},
      {{{"LC_ALL", "ru_RU.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "RU"},
      {{{"LC_MESSAGES", "ru_UA.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "RU"},
      {{{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, "EN"},
      {{{"LANG", "ru_RU.KOI8-R"}}, "RU"},
      {{{"LANG", "uk_UA.UTF-8"}}, "EN"},
  };
  for (const Case& c : cases) {
    std::string where;
    // Without this the LANGUAGE value of the second case would still be set in the third and turn
    // its expected RU into EN.
    for (const char* v : kLocaleVariables) unsetenv(v);
    for (auto [name, value] : c.vars) {
      setenv(name, value, 1);
      where += std::string(name) + "=" + value + " ";
    }
    SCOPED_TRACE(where);
    auto* m = Make();
    EXPECT_EQ(m->Lang(), c.tag);
    EXPECT_EQ(m->GetWord("Continue"), std::string(c.tag) == "RU" ? "Продолжить" : "Continue");
    engine::Destroy(&m->gameObject());
    Frames(1);
  }
}

TEST_F(Localization, EveryScreenWordExistsInBothLanguages) {
  auto* m = Make();
  // Indexing creates an empty table for an absent language, so two absent languages would pass the
  // size comparison below as 0 and 0.
  ASSERT_FALSE(m->languages["EN"].empty());
  // Equal sizes, together with each English key being found in Russian, mean that the two key sets
  // are the same.
  EXPECT_EQ(m->languages["EN"].size(), m->languages["RU"].size());
  for (const auto& [key, word] : m->languages["EN"]) EXPECT_TRUE(m->languages["RU"].contains(key)) << key;
  for (const char* key : {"Pause", "Fail", "Good", "Great", "Perfect"}) EXPECT_NE(m->GetWord("RU", key), key);
}

TEST_F(Localization, BrokenOrMissingWordsFallBackToTheKey) {
  auto* m = Make();
  testing_support::LogCapture logs;
  EXPECT_EQ(m->GetWord("NoSuchKey"), "NoSuchKey");
  EXPECT_EQ(m->GetWord("DE", "Pause"), "Pause");
  // Any depth below Data counts; elements of tags not asked for are not loaded; a word
  // element without its attributes is skipped with one line.
  EXPECT_TRUE(m->LoadFromText(R"(<Data><A><B><EN Key="k" Word="deep"/></B></A><FR Key="k" Word="x"/>
                                  <EN Key="broken"/><RU Key="k" Word="глубоко"/></Data>)"));
  EXPECT_EQ(m->GetWord("EN", "k"), "deep");
  EXPECT_EQ(m->GetWord("RU", "k"), "глубоко");
  EXPECT_FALSE(m->languages.contains("FR"));
  // The line is for the EN element that lacks Word; the ignored FR element adds none.
  EXPECT_EQ(logs.lines.size(), 1u);
  logs.lines.clear();
  EXPECT_FALSE(m->LoadFromText("<Data><EN Key="));
  EXPECT_EQ(logs.lines.size(), 1u);
  // A failed load also drops the words loaded before it: "k" gave "deep" above and now gives only
  // its key.
  EXPECT_EQ(m->GetWord("EN", "k"), "k");
  EXPECT_FALSE(m->LoadFromText("<Other/>"));
}

TEST_F(Localization, NestingIsBoundedAndNeverEndsTheGame) {
  auto* m = Make();
  const size_t limit = game::LocalizationManager::kMaxDepth;
  // The word element counts as a level too: limit - 1 wrappers and the word make exactly limit
  // levels below Data, and one more wrapper is refused.
  struct Case {
    size_t wrappers;  // elements around the word
    bool loads;
  } cases[] = {{limit - 1, true}, {limit, false}, {100000, false}};
  for (const Case& c : cases) {
    std::string xml = "<Data>\n";
    for (size_t i = 0; i < c.wrappers; ++i) xml += "<A>";
    xml += "<EN Key=\"k\" Word=\"found\"/>";
    for (size_t i = 0; i < c.wrappers; ++i) xml += "</A>";
    xml += "</Data>";
    testing_support::LogCapture logs;
    EXPECT_EQ(m->LoadFromText(xml), c.loads) << c.wrappers;
    EXPECT_EQ(m->GetWord("EN", "k"), c.loads ? "found" : "k") << c.wrappers;
    if (!c.loads) {
      ASSERT_EQ(logs.lines.size(), 1u) << c.wrappers;
      EXPECT_NE(logs.lines[0].find("language file lang/words.xml: at line 2, column " + std::to_string(3 * limit + 2) +
                                   ": elements nested deeper than " + std::to_string(limit) + " levels"),
                std::string::npos)
          << logs.lines[0];
    }
  }
}

TEST_F(Localization, LocaleStringFillsTheFirstTextBelowIt) {
  setenv("LC_ALL", "ru_RU.UTF-8", 1);
  setenv("LANG", "ru_RU.UTF-8", 1);
  Make();
  auto* label = rt->CreateObject("Label");
  auto* inner = rt->CreateObject("Inner", &label->transform());
  auto* text = inner->AddComponent<engine::UiText>();
  text->text = "placeholder";
  auto* ls = label->AddComponent<game::LocaleString>();
  // The key is given after the component is added but before a frame has run, and the text must
  // follow it within that one frame.
  ls->key = "Play";
  Frames(1);
  EXPECT_EQ(text->text, "Играть");
}

}  // namespace
