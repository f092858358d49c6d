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
