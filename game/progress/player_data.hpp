#pragma once
// Everything the game remembers about the player between runs: the open levels, the
// stars per level and in total, the level last chosen and the switches. It is stored
// under the key "PlayerData" as Base64 of AES-256-CBC cipher text of compact JSON with
// the nine fields below, in this order. Callers change fields directly, then SaveData.
//
// The key material (pass phrase, salt, initialisation vector) is read from
// assets/config/game.json: "savePassPhrase", "saveSalt", "saveInitVector".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/settings_store.hpp"
#include "game/base/generic_singleton_class.hpp"

// A packed std::vector<bool> has no bool& elements for the generic array reader.
template <>
struct engine::FieldCodec<std::vector<bool>> {
  static void Read(const Json& j, std::vector<bool>& v, ReadContext&) {
    if (!j.is_array()) ThrowExpected("an array", j);
    std::vector<bool> out;
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_boolean())
        throw FieldError("[" + std::to_string(i) + "]: expected true or false, got " +
                         JsonTypeName(j[i]));
      out.push_back(j[i].get<bool>());
    }
    v = std::move(out);
  }
  static Json Write(const std::vector<bool>& v, WriteContext&) {
    Json a = Json::array();
    for (bool b : v) a.push_back(b);
    return a;
  }
};

namespace game {

class PlayerData : public GenericSingletonClass<PlayerData> {
  RICO_COMPONENT(PlayerData, engine::Behaviour)
 public:
  static constexpr const char* kKey = "PlayerData";
  // Where a stored record that could not be read is kept, so that nothing is lost.
  static constexpr const char* kUnreadableKey = "PlayerData.unreadable";
  // Fixed by the save format.
  static constexpr const char* kHash = "SHA1";
  static constexpr int32_t kIterations = 2;
  static constexpr int32_t kKeySize = 256;

  bool blood = false;
  bool sound = true;
  bool noAds = false;
  bool tutor = true;
  bool slowMo = true;
  std::vector<bool> levelsOpen;
  int32_t stars = 0;
  int32_t curLevel = 0;
  std::vector<int32_t> levelsStars;

  void OnStart() override { StartUp(); }
  // Reads the stored record (or starts a new game) once; later calls do nothing. Runs
  // before the first frame, and earlier for a screen that needs the record first.
  void StartUp();

  // False, changing nothing, when there is no stored record. A stored record that does
  // not decode is kept under kUnreadableKey, logged, and also gives false.
  bool LoadData();
  void StartNewGame();
  // Grows each per-level array from its own length to the catalogue's, keeps level 1
  // open, and saves when it changed anything.
  void CheckLevels();
  void SaveData();

  // The stored form's plain text: compact JSON, the nine members in order.
  std::string ToJson() const;
  // Reads members present in text onto the record; false (and *error, nothing changed)
  // when the text is not a JSON object or a member has the wrong type.
  bool FromJson(const std::string& text, std::string* error);

  static void Describe(engine::TypeBuilder<PlayerData>& t) {
    t.Field("blood", &PlayerData::blood)
        .Field("sound", &PlayerData::sound)
        .Field("noAds", &PlayerData::noAds)
        .Field("tutor", &PlayerData::tutor)
        .Field("slowMo", &PlayerData::slowMo)
        .Field("levelsOpen", &PlayerData::levelsOpen)
        .Field("stars", &PlayerData::stars)
        .Field("curLevel", &PlayerData::curLevel)
        .Field("levelsStars", &PlayerData::levelsStars)
        .Op("SaveData", &PlayerData::SaveData);
  }

 private:
  struct SaveKey {
    std::string pass, salt, iv;
  };
  // Read once from the game's settings; nothing when they are missing or malformed.
  const std::optional<SaveKey>& Key();
  // Puts stored values that break the record's rules back in range.
  void Repair();
  // Keeps the stored value as it was, string or integer, under kUnreadableKey (or .2, .3...).
  void KeepUnreadable(const engine::SettingsStore::StoredValue& value, const std::string& why);

  bool startedUp_ = false;
  bool keyRead_ = false;
  std::optional<SaveKey> key_;
};

}  // namespace game
