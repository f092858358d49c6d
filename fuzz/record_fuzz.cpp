// The stored progress record: the stored text through the cipher and the JSON reader,
// and the input as the deciphered text itself (a good cipher around bad JSON).

#include "fuzz_support.hpp"
#include "game/base/game_config.hpp"
#include "game/progress/crypto.hpp"
#include "game/progress/player_data.hpp"

namespace {
struct Key {
  std::string pass, salt, iv;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using game::PlayerData;
  static const Key key = [] {
    fuzzing::Engine();
    return Key{game::GameConfig::GetString("savePassPhrase").value_or("pass"),
               game::GameConfig::GetString("saveSalt").value_or("salt"),
               game::GameConfig::GetString("saveInitVector").value_or("0123456789abcdef")};
  }();
  static PlayerData* record = fuzzing::Engine().CreateObject("PlayerData")->AddComponent<PlayerData>();
  const std::string text(fuzzing::Text(data, size));
  std::string error;
  const std::string plain = game::Crypto::Decrypt(text, key.pass, key.salt, PlayerData::kHash,
                                                  PlayerData::kIterations, key.iv, PlayerData::kKeySize, &error);
  if (error.empty()) record->FromJson(plain, &error);
  // The input as a record's plain text, through the cipher and back as a load does.
  error.clear();
  const std::string cipher = game::Crypto::Encrypt(text, key.pass, key.salt, PlayerData::kHash,
                                                   PlayerData::kIterations, key.iv, PlayerData::kKeySize, &error);
  if (error.empty()) {
    const std::string back = game::Crypto::Decrypt(cipher, key.pass, key.salt, PlayerData::kHash,
                                                   PlayerData::kIterations, key.iv, PlayerData::kKeySize, &error);
    if (!error.empty() || back != text) __builtin_trap();
  }
  error.clear();
  if (record->FromJson(text, &error)) {
    // A record read whole writes back as text that reads again.
    const std::string again = record->ToJson();
    if (!record->FromJson(again, &error)) __builtin_trap();
  }
  return 0;
}
