#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/device/device.hpp"
#include "support/test_runtime.hpp"

using engine::Device;

namespace {

// Sets locale variables for one test and puts the old ones back.
class LocaleEnv {
 public:
  LocaleEnv() {
    for (const char* n : kNames) {
      const char* v = std::getenv(n);
      saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(n);
    }
  }
  ~LocaleEnv() {
    for (auto& [n, v] : saved_) {
      if (v) setenv(n, v->c_str(), 1);
      else unsetenv(n);
    }
  }
  static constexpr const char* kNames[] = {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(Device, LocaleTextsGiveTheirLanguage) {
  struct Case {
    const char* locale;
    const char* lang;
  };
  for (const Case& c : {Case{"ru_RU.UTF-8", "ru"}, Case{"ru", "ru"}, Case{"RU", "ru"}, Case{"en_US.UTF-8", "en"},
                        Case{"en-GB", "en"}, Case{"de_DE@euro", "de"}, Case{"fil_PH", "fil"}, Case{"C", ""},
                        Case{"C.UTF-8", ""}, Case{"POSIX", ""}, Case{"", ""}, Case{"1234", ""}}) {
    EXPECT_EQ(Device::LanguageOfLocale(c.locale), c.lang) << c.locale;
  }
}

// A browser gives its languages as "de-AT,en-US" (navigator.languages); LANGUAGE as
// "de_AT:en_US". The first usable entry wins; unusable ones are passed over.
TEST(Device, ListsOfLocalesGiveTheirFirstUsableLanguage) {
  struct Case {
    const char* list;
    char separator;
    const char* lang;
  };
  for (const Case& c : {Case{"de-AT,en-US", ',', "de"}, Case{"ru", ',', "ru"}, Case{",uk-UA", ',', "uk"},
                        Case{"C,x1,pt-BR", ',', "pt"}, Case{"", ',', ""}, Case{",,", ',', ""},
                        Case{"C.UTF-8:fr_FR", ':', "fr"}, Case{"de_AT:en_US", ':', "de"},
                        Case{"x1:de", ':', "de"}}) {
    EXPECT_EQ(Device::FirstLanguageIn(c.list, c.separator), c.lang) << c.list << " with " << c.separator;
  }
}

TEST(Device, SystemLanguageFollowsTheEnvironment) {
  LocaleEnv env;
  struct Case {
    const char* lang;
    const char* expect;
  };
  for (const Case& c : {Case{"ru_RU.UTF-8", "ru"}, Case{"en_US.UTF-8", "en"}, Case{"uk_UA", "uk"}, Case{"C", ""}}) {
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(Device::SystemLanguage(), c.expect) << c.lang;
  }
  unsetenv("LANG");
  EXPECT_EQ(Device::SystemLanguage(), "");
  // SDL also reads the user's list of languages.
  setenv("LANGUAGE", "ru_RU:en_US", 1);
  EXPECT_EQ(Device::SystemLanguage(), "ru");
}

// The usual order of a POSIX system for the language of messages: LANGUAGE (its first
// usable entry), LC_ALL, LC_MESSAGES, LANG; an unset or empty variable passes the
// question on, a set one that names no language ("C") answers with none.
TEST(Device, LanguageVariablesAreAskedInThePlatformsOrder) {
  LocaleEnv env;
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expect;
  };
  const Case cases[] = {
      {"ru_RU:en_US", "en_US.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "ru"},  // LANGUAGE before all
      {"en_GB:ru", nullptr, nullptr, "ru_RU.UTF-8", "en"},             // its first entry wins
      {"C:ru_RU", nullptr, nullptr, "en_US.UTF-8", "ru"},              // an unusable entry is passed over
      {nullptr, "ru_RU.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "ru"},    // LC_ALL before the rest
      {"", "ru_RU.UTF-8", nullptr, "en_US.UTF-8", "ru"},              // an empty LANGUAGE says nothing
      {nullptr, nullptr, "ru_RU.UTF-8", "en_US.UTF-8", "ru"},          // LC_MESSAGES before LANG
      {nullptr, "", "", "ru_RU.UTF-8", "ru"},                          // empty ones pass it on
      {nullptr, nullptr, nullptr, "ru_RU.UTF-8", "ru"},
      {nullptr, nullptr, "en_US.UTF-8", "ru_RU.UTF-8", "en"},
      {nullptr, "C", nullptr, "ru_RU.UTF-8", ""},                      // C is an answer: no language
  };
  for (const Case& c : cases) {
    const std::string where = std::string("LANGUAGE=") + (c.language ? c.language : "(unset)") +
                              " LC_ALL=" + (c.lcAll ? c.lcAll : "(unset)") +
                              " LC_MESSAGES=" + (c.lcMessages ? c.lcMessages : "(unset)") +
                              " LANG=" + (c.lang ? c.lang : "(unset)");
    for (const char* n : LocaleEnv::kNames) unsetenv(n);
    auto put = [](const char* name, const char* v) {
      if (v) setenv(name, v, 1);
    };
    put("LANGUAGE", c.language);
    put("LC_ALL", c.lcAll);
    put("LC_MESSAGES", c.lcMessages);
    put("LANG", c.lang);
    EXPECT_EQ(Device::LanguageFromEnvironment([](const char* n) -> const char* { return std::getenv(n); }),
              c.expect)
        << where;
    if (*c.expect) {
      EXPECT_EQ(Device::SystemLanguage(), c.expect) << where;
    }
  }
}

TEST(Device, OnlyWebAddressesAreOpened) {
  engine::Runtime rt;  // headless: requests are only recorded
  Device::ClearOpenedUrls();
  testing_support::LogCapture log;
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://example.com/ricoshot", true}, {"http://example.com", true}, {"HTTPS://Example.com/a?b=c", true},
      {"ftp://example.com", false},           {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
      {"mailto:someone@example.com", false},  {"", false},                   {"https://", false},
      {"http:/example.com", false},           {"https:///path", false},     {"https://exa mple.com", false},
      {"https://example.com\n--flag", false}, {"example.com", false},
  };
  std::vector<std::string> expected;
  size_t refused = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Device::OpenUrl(c.url), c.opens) << c.url;
    if (c.opens) expected.push_back(c.url);
    else ++refused;
  }
  EXPECT_EQ(Device::openedUrls(), expected);
  size_t refusals = 0;
  for (auto& l : log.lines) refusals += l.find("only http and https addresses") != std::string::npos;
  EXPECT_EQ(refusals, refused);  // one line per refusal
}

}  // namespace
