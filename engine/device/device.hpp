#pragma once
// The device the game runs on: its language and its web browser.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Device {
 public:
  // The user's language as a lower-case ISO 639 code ("ru", "en"), in the order POSIX
  // systems give the language of messages: the first usable entry of LANGUAGE (a
  // colon-separated list), then LC_ALL, LC_MESSAGES, LANG; then what SDL knows of the
  // system (other platforms). In a web page: the browser's languages, in its order.
  // Empty when none says ("C", "POSIX", unset).
  static std::string SystemLanguage();
  // The same order over any source of variables (tests, a launcher's environment).
  static std::string LanguageFromEnvironment(const char* (*getenv)(const char* name));
  // The language of one locale text: "ru_RU.UTF-8" -> "ru", "en-US" -> "en".
  static std::string LanguageOfLocale(std::string_view locale);
  // The first usable language of a list: "C:de_DE" with ':' -> "de" (LANGUAGE), and a
  // browser's "de-AT,en" with ','.
  static std::string FirstLanguageIn(std::string_view list, char separator);

  // Opens a web address in the browser. Only http and https addresses are opened;
  // anything else is refused with a log line. A headless run only records the request.
  // False when refused or when the system could not open it.
  static bool OpenUrl(const std::string& url);
  static bool IsWebAddress(std::string_view url);
  // Every address accepted so far (opened, or recorded in a headless run), in order.
  static const std::vector<std::string>& openedUrls();
  static void ClearOpenedUrls();
};

}  // namespace engine
