#include "engine/device/device.hpp"

#include <SDL.h>

#include <cctype>
#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__
// The browser's own language list, first choice first, as one text "ru-RU,en" (malloc'd).
EM_JS(char*, RicoBrowserLanguages, (), {
  var list = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ""];
  var text = list.join(",");
  var size = lengthBytesUTF8(text) + 1;
  var p = _malloc(size);
  stringToUTF8(text, p, size);
  return p;
});
// A new tab, cut off from this page (no opener). False when the browser refused.
EM_JS(int, RicoOpenTab, (const char* url), {
  try {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return 1;
  } catch (e) {
    console.warn("ricoshot: could not open a tab: " + e);
    return 0;
  }
});
#endif

std::vector<std::string>& Opened() {
  static std::vector<std::string> urls;
  return urls;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}
}  // namespace

std::string Device::LanguageOfLocale(std::string_view locale) {
  std::string lang;
  for (char c : locale) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    if (!std::isalpha(static_cast<unsigned char>(c))) return "";
    lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // ISO 639 codes are two or three letters; "C" and "POSIX" name no language.
  if (lang.size() < 2 || lang.size() > 3) return "";
  return lang;
}

// The first usable language of a list of locales with a separator between them.
std::string Device::FirstLanguageIn(std::string_view list, char separator) {
  while (!list.empty()) {
    const size_t at = list.find(separator);
    std::string found = LanguageOfLocale(list.substr(0, at));
    if (!found.empty()) return found;
    if (at == std::string_view::npos) break;
    list.remove_prefix(at + 1);
  }
  return "";
}

std::string Device::LanguageFromEnvironment(const char* (*get)(const char* name)) {
  if (const char* list = get("LANGUAGE")) {
    std::string found = FirstLanguageIn(list, ':');
    if (!found.empty()) return found;
  }
  // An empty variable says nothing and the next one is asked.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = get(name);
    if (v && *v) return LanguageOfLocale(v);
  }
  return "";
}

std::string Device::SystemLanguage() {
#ifdef __EMSCRIPTEN__
  // In a page the browser's language settings are the user's; there is no environment.
  char* list = RicoBrowserLanguages();
  std::string found = FirstLanguageIn(list ? list : "", ',');
  std::free(list);
  return found;
#else
  std::string env = LanguageFromEnvironment([](const char* name) -> const char* { return std::getenv(name); });
  if (!env.empty()) return env;
  if (SDL_Locale* list = SDL_GetPreferredLocales()) {
    std::string found;
    for (SDL_Locale* l = list; l->language && found.empty(); ++l) found = LanguageOfLocale(l->language);
    SDL_free(list);
    return found;
  }
  return "";
#endif
}

bool Device::IsWebAddress(std::string_view url) {
  size_t rest;
  if (StartsWithNoCase(url, "https://")) rest = 8;
  else if (StartsWithNoCase(url, "http://")) rest = 7;
  else return false;
  if (url.size() == rest || url[rest] == '/') return false;  // no host
  for (char c : url)
    if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c))) return false;
  return true;
}

bool Device::OpenUrl(const std::string& url) {
  if (!IsWebAddress(url)) {
    LogWarning("not opening \"" + url + "\": only http and https addresses are opened");
    return false;
  }
  Opened().push_back(url);
  if (!Runtime::HasCurrent() || Runtime::Current().headless()) {
    LogInfo("headless: would open " + url);
    return true;
  }
#ifdef __EMSCRIPTEN__
  if (!RicoOpenTab(url.c_str())) {
    LogWarning("could not open " + url + ": the browser refused a new tab");
    return false;
  }
  return true;
#endif
  if (SDL_OpenURL(url.c_str()) != 0) {
    LogWarning("could not open " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

const std::vector<std::string>& Device::openedUrls() { return Opened(); }
void Device::ClearOpenedUrls() { Opened().clear(); }

}  // namespace engine
