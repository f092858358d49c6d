/*
 * Keeps the player's progress and options as one enciphered JSON record in the settings store.
 * StartUp comes first: it loads the record, fits it to the current number of levels and repairs
 * its values, or starts a new game when nothing usable is stored. Saving runs the other way, from
 * the members through JSON and the cipher to the store. Loading and saving share a key that is
 * read from the configuration once; without it the game runs on, but nothing is written to the
 * record.
 */
#include "game/progress/player_data.hpp"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/storage/settings_store.hpp"
#include "game/base/game_config.hpp"
#include "game/base/game_manager.hpp"
#include "game/progress/crypto.hpp"

namespace game {

RICO_REGISTER(PlayerData)

namespace {
// This and TestFlag dereference the GameManager instance unchecked, so it must exist before
// StartUp is called.
int LevelCount() {
  return GameManager::Instance()->LevelCount();
}
bool TestFlag() {
  return GameManager::Instance()->TestMode;
}

// Unsigned values are tested first, because the parser stores non-negative integers that way and a
// huge one would wrap in the signed read: 18446744073709551615 would become -1 and pass. Numbers
// with a fraction or exponent are refused.
bool IsInt32(const nlohmann::json& j) {
  if (j.is_number_unsigned())
    return j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  if (!j.is_number_integer()) return false;
  const int64_t v = j.get<int64_t>();
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}
}  // namespace

// Only the first call does anything, so a later one cannot replace progress made since. A new game
// returns early and so keeps tutor on for its whole first run.
void PlayerData::StartUp() {
  if (startedUp_) return;
  startedUp_ = true;
  if (!LoadData()) {
    StartNewGame();
    return;
  }
  CheckLevels();
  Repair();
  // The tutorial is over after the first run; blood and slow motion stay as the player
  // chose them in the options.
  tutor = false;
  // Repair does not save, so its corrections reach the store here, together with the cleared tutor
  // flag.
  SaveData();
}

// Marks the key as read before trying, so a bad configuration is logged once and later calls
// quietly return the empty optional.
const std::optional<PlayerData::SaveKey>& PlayerData::Key() {
  if (keyRead_) return key_;
  keyRead_ = true;
  auto pass = GameConfig::GetString("savePassPhrase");
  auto salt = GameConfig::GetString("saveSalt");
  auto iv = GameConfig::GetString("saveInitVector");
  if (!pass || !salt || !iv) {
    engine::LogError("progress is kept for this run only: the save key settings are missing");
    return key_;
  }
  if (pass->empty() || salt->empty() || iv->size() != 16) {
    engine::LogError(
        std::string(GameConfig::kFile) +
        ": savePassPhrase and saveSalt must not be empty and saveInitVector must be 16 "
        "characters; progress is kept for this run only");
    return key_;
  }
  key_ = SaveKey{*pass, *salt, *iv};
  return key_;
}

// False makes StartUp begin a new game, whose save replaces the record under kKey. That is why
// each branch that gives up on a record it has a key for, or on an integer, copies it aside first.
bool PlayerData::LoadData() {
  const std::optional<engine::SettingsStore::StoredValue> stored = engine::Settings::GetStored(kKey);
  if (!stored) return false;
  if (const int64_t* n = std::get_if<int64_t>(&*stored)) {
    // A hand edit, or another program's: kept as the very number it is.
    KeepUnreadable(*stored, "it is the JSON integer " + std::to_string(*n) + ", not the text of a record");
    return false;
  }
  const std::string& text = std::get<std::string>(*stored);
  const auto& key = Key();
  // The new game's save finds no key either and returns early, which is what leaves the text in
  // place.
  if (!key) return false;  // cannot read it; the stored text stays untouched
  std::string error;
  const std::string json =
      Crypto::Decrypt(text, key->pass, key->salt, kHash, kIterations, key->iv, kKeySize, &error);
  // The error text is tested, not the result: an empty stored text deciphers to an empty string
  // without an error, and is then turned down by FromJson as not being JSON.
  if (!error.empty()) {
    KeepUnreadable(*stored, error);
    return false;
  }
  if (!FromJson(json, &error)) {
    KeepUnreadable(*stored, error);
    return false;
  }
  return true;
}

void PlayerData::KeepUnreadable(const engine::SettingsStore::StoredValue& value, const std::string& why) {
  // An earlier unreadable record is not overwritten by a different one.
  std::string key = kUnreadableKey;
  // Stops at the first name that is free or already holds this same value, trying the plain key,
  // then ".2", ".3" and so on. The same bad record met twice therefore takes one entry.
  for (int i = 2; engine::Settings::HasKey(key) && engine::Settings::GetStored(key) != value; ++i)
    key = std::string(kUnreadableKey) + "." + std::to_string(i);
  engine::Settings::SetStored(key, value);
  engine::Settings::Save();
  engine::LogError("stored progress could not be read (" + why + "); it is kept under \"" + key +
                   "\" and a new game starts");
}

// Opens the first level and locks the others, unless test mode opens them all. With no levels both
// arrays stay empty.
void PlayerData::StartNewGame() {
  const int n = LevelCount();
  levelsOpen.resize(static_cast<size_t>(n));
  levelsStars.resize(static_cast<size_t>(n));
  if (n > 0) levelsOpen[0] = true;
  for (int i = 1; i < n; ++i) {
    levelsOpen[static_cast<size_t>(i)] = TestFlag();
    levelsStars[static_cast<size_t>(i)] = 0;
  }
  blood = false;
  sound = true;
  noAds = false;
  tutor = true;
  slowMo = true;
  SaveData();
}

void PlayerData::CheckLevels() {
  // Each array grows from its own length, so a record whose arrays differ in length
  // (a hand edit, an older build) loses no star and no open level.
  const size_t n = static_cast<size_t>(LevelCount());
  const bool grow = levelsOpen.size() < n || levelsStars.size() < n;
  // Arrays are only ever lengthened: with 5 levels, 3 stored entries gain two, while 8 stored
  // entries all stay. Test mode opens just the entries added here.
  if (levelsOpen.size() < n) levelsOpen.resize(n, TestFlag());
  if (levelsStars.size() < n) levelsStars.resize(n, 0);
  // Level 1 is always playable, whatever was stored.
  const bool lockedFirst = !levelsOpen.empty() && !levelsOpen[0];
  if (lockedFirst) levelsOpen[0] = true;
  if (grow || lockedFirst) SaveData();
}

// Corrects values in memory and gathers one note per kind of correction, so that a damaged record
// gives a single warning.
void PlayerData::Repair() {
  // The screens index these without checks: out-of-range values would crash them.
  std::vector<std::string> fixed;
  const int n = LevelCount();
  int clamped = 0;
  // Stars are summed after clamping, and the total is always derived from the levels: entries 3,
  // 5, 2 become 3, 3, 2, so a stored total of 10 is set to 8.
  int64_t sum = 0;
  for (int32_t& s : levelsStars) {
    const int32_t c = std::clamp<int32_t>(s, 0, 3);
    if (c != s) ++clamped;
    s = c;
    sum += s;
  }
  if (clamped > 0) fixed.push_back(std::to_string(clamped) + " star entries outside 0-3");
  const int32_t total =
      static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
  if (stars != total) {
    fixed.push_back("stars " + std::to_string(stars) + " set to their sum " +
                    std::to_string(total));
    stars = total;
  }
  // curLevel counts from 0: with 10 levels, 12 becomes 9 and -1 becomes 0. Without levels the step
  // is skipped, since clamp needs a lower bound no greater than the upper one.
  if (n > 0 && (curLevel < 0 || curLevel >= n)) {
    const int32_t c = std::clamp<int32_t>(curLevel, 0, n - 1);
    fixed.push_back("curLevel " + std::to_string(curLevel) + " set to " + std::to_string(c));
    curLevel = c;
  }
  if (fixed.empty()) return;
  std::string line = "stored progress repaired:";
  for (size_t i = 0; i < fixed.size(); ++i) line += (i ? "; " : " ") + fixed[i];
  engine::LogWarning(line);
}

void PlayerData::SaveData() {
  const auto& key = Key();
  // Silent, because Key has already logged the reason.
  if (!key) return;
  std::string error;
  std::string text = Crypto::Encrypt(ToJson(), key->pass, key->salt, kHash, kIterations, key->iv,
                                     kKeySize, &error);
  // Leaves before the store is touched, so the previous record survives a failed encryption.
  if (!error.empty()) {
    engine::LogError("progress not saved: " + error);
    return;
  }
  engine::Settings::SetString(kKey, std::move(text));
  engine::Settings::Save();
}

// The member names must match those in FromJson, which takes an unknown name for a missing member
// and reports nothing. ordered_json writes them in the order given here.
std::string PlayerData::ToJson() const {
  nlohmann::ordered_json j;
  j["blood"] = blood;
  j["sound"] = sound;
  j["noAds"] = noAds;
  j["tutor"] = tutor;
  j["slowMo"] = slowMo;
  j["levelsOpen"] = levelsOpen;
  j["stars"] = stars;
  j["curLevel"] = curLevel;
  j["levelsStars"] = levelsStars;
  return j.dump();
}

// Members missing from the record keep their current values, so a record without one of them still
// loads. On failure no field has been changed, and StartNewGame does not start from a half-read
// record.
bool PlayerData::FromJson(const std::string& text, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  nlohmann::json j;
  // Deciphering checks the padding and not the content, so the text may still be anything, even
  // empty.
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception&) {
    return fail("the deciphered text is not JSON");
  }
  if (!j.is_object()) return fail("the deciphered text is not a JSON object");
  auto bad = [&](const char* member, const char* expected) {
    return fail(std::string("member \"") + member + "\" is not " + expected);
  };
  // Checked in full first: a record is read whole or not at all.
  for (const char* b : {"blood", "sound", "noAds", "tutor", "slowMo"})
    if (j.contains(b) && !j[b].is_boolean()) return bad(b, "true or false");
  for (const char* i : {"stars", "curLevel"})
    if (j.contains(i) && !IsInt32(j[i])) return bad(i, "a 32-bit integer");
  // An empty array passes; CheckLevels fills it up afterwards.
  if (j.contains("levelsOpen")) {
    const auto& a = j["levelsOpen"];
    if (!a.is_array() ||
        !std::all_of(a.begin(), a.end(), [](const auto& e) { return e.is_boolean(); }))
      return bad("levelsOpen", "an array of true and false");
  }
  if (j.contains("levelsStars")) {
    const auto& a = j["levelsStars"];
    if (!a.is_array() || !std::all_of(a.begin(), a.end(), [](const auto& e) { return IsInt32(e); }))
      return bad("levelsStars", "an array of 32-bit integers");
  }
  // The contains test comes first because operator[] on a non-const object would insert a null
  // member, and get<bool> would throw on it.
  auto readBool = [&](const char* name, bool& out) {
    if (j.contains(name)) out = j[name].get<bool>();
  };
  readBool("blood", blood);
  readBool("sound", sound);
  readBool("noAds", noAds);
  readBool("tutor", tutor);
  readBool("slowMo", slowMo);
  if (j.contains("levelsOpen")) levelsOpen = j["levelsOpen"].get<std::vector<bool>>();
  if (j.contains("stars")) stars = j["stars"].get<int32_t>();
  if (j.contains("curLevel")) curLevel = j["curLevel"].get<int32_t>();
  if (j.contains("levelsStars")) levelsStars = j["levelsStars"].get<std::vector<int32_t>>();
  return true;
}

}  // namespace game
