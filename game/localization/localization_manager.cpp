/*
 * Holds one table of words per language tag and answers look-ups from it. OnCreate makes the new
 * manager the shared instance, picks the language from the device and fills the tables through
 * LoadFromText. Loading empties the tables first and fills them only after the whole document has
 * been walked, so a refused file leaves none of its words behind and every look-up falls back to
 * the key.
 */
#include "game/localization/localization_manager.hpp"

#include <algorithm>
#include <pugixml.hpp>

#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"
#include "engine/device/device.hpp"
#include "engine/scene/resources.hpp"
#include "engine/storage/settings_store.hpp"

namespace game {

LocalizationManager* LocalizationManager::Instance() { return instance_.get(); }

void LocalizationManager::OnCreate() {
  instance_ = engine::Ref<LocalizationManager>(this);
  SetLang(engine::Device::SystemLanguage() == "ru" ? "RU" : "EN");
  auto text = engine::Resources::LoadText(languageFile);
  if (!text) {
    engine::LogError("language file " + languageFile + " not found; screens show their keys");
    languages.clear();
    for (const auto& t : tags) languages[t];
    return;
  }
  LoadFromText(*text);
}

void LocalizationManager::OnDestroy() {
  // A newer manager may already have taken the place in its own OnCreate; only the manager still
  // registered clears it.
  if (instance_.get() == this) instance_.reset();
}

bool LocalizationManager::LoadFromText(const std::string& xml) {
  languages.clear();
  // Indexing creates an empty table for each tag, so the tags exist even when parsing fails below.
  for (const auto& t : tags) languages[t];
  pugi::xml_document doc;
  pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size());
  if (!res) {
    engine::LogError("language file " + languageFile + ": not valid XML at byte " +
                     std::to_string(res.offset) + ": " + res.description());
    return false;
  }
  pugi::xml_node data = doc.child("Data");
  if (!data) {
    engine::LogError("language file " + languageFile + ": the document element must be \"Data\"");
    return false;
  }
  // Every element below "Data", at any depth, in document order. Walked without
  // recursion, and refused past a depth no word list needs, so no nesting ends the game.
  std::vector<pugi::xml_node> elements;
  // Children of "Data" are level 1. Text nodes count too, since the walk descends into any first
  // child: a word element holding plain text reaches level 2.
  size_t depth = 1;
  for (pugi::xml_node n = data.first_child(); n;) {
    if (n.type() == pugi::node_element) elements.push_back(n);
    if (pugi::xml_node child = n.first_child()) {
      if (++depth > kMaxDepth) {
        // offset_debug can return -1 for an unknown position, hence the clamp to 0 before the
        // unsigned cast.
        engine::LogError("language file " + languageFile + ": at " +
                         engine::TextPlace(xml, static_cast<size_t>(std::max<ptrdiff_t>(0, child.offset_debug()))) +
                         ": elements nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return false;
      }
      n = child;
      continue;
    }
    // Climbs until some ancestor has a next sibling; stopping at "Data" ends the walk before it
    // strays into that element's own siblings.
    while (n != data && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    n = n == data ? pugi::xml_node() : n.next_sibling();
  }
  int skipped = 0;
  for (const auto& tag : tags) {
    auto& words = languages[tag];
    for (pugi::xml_node n : elements) {
      // The element's name is its language tag, compared case-sensitively: an element named RU
      // fills the "RU" table.
      if (tag != n.name()) continue;
      pugi::xml_attribute key = n.attribute("Key"), word = n.attribute("Word");
      if (!key || !word) {
        ++skipped;
      } else {
        // The first word of a repeated key wins, as a reader of the file would expect.
        words.emplace(key.value(), word.value());
      }
    }
  }
  if (skipped > 0)
    engine::LogWarning("language file " + languageFile + ": " + std::to_string(skipped) +
                       " word element(s) without Key or Word were skipped");
  return true;
}

std::string LocalizationManager::GetWord(const std::string& lan, const std::string& key) const {
  auto l = languages.find(lan);
  if (l == languages.end()) return key;
  auto w = l->second.find(key);
  return w == l->second.end() ? key : w->second;
}

void LocalizationManager::SetLang(const std::string& lan) {
  engine::Settings::SetString(kSettingsKey, lan);
  // Takes back what the store now holds, with lan as the fallback; SetLangProperty uses lan
  // directly instead.
  lang = engine::Settings::GetString(kSettingsKey, lan);
}

void LocalizationManager::SetLangProperty(const std::string& lan) {
  engine::Settings::SetString(kSettingsKey, lan);
  lang = lan;
}

RICO_REGISTER(LocalizationManager)

}  // namespace game
