// Thousands of damaged stored-settings files, each started on as a relaunch would: byte
// flips and truncations of the whole file, values of the wrong type, huge numbers, bad
// Base64, and a good cipher around bad JSON. None may crash or hang; whatever cannot be
// read is kept, byte for byte, where the log says; and the start after that is clean.

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "game/base/game_manager.hpp"
#include "game/progress/crypto.hpp"
#include "game/progress/player_data.hpp"
#include "game_fixture.hpp"
#include "save_figures.hpp"

namespace {

namespace fs = std::filesystem;
using game::PlayerData;
using Stored = engine::SettingsStore::StoredValue;

std::string Enc(const std::string& text) {
  return game::Crypto::Encrypt(text, save_figures::kPass, save_figures::kSalt, "SHA1", 2, save_figures::kIv, 256);
}

std::string FileText(const std::string& record) {
  return "{\n  \"GDPR\": 1,\n  \"PlayerData\": " + record + ",\n  \"SLanguageL\": \"EN\"\n}\n";
}

const std::string kRecord =
    R"({"blood":true,"sound":false,"noAds":false,"tutor":false,"slowMo":true,)"
    R"("levelsOpen":[true,true,false],"stars":5,"curLevel":1,"levelsStars":[3,2,0]})";

// Damaged files, every kind, from one seed (the same files every run).
std::vector<std::string> DamagedFiles(std::mt19937& rng) {
  std::vector<std::string> out;
  const std::string cipher = Enc(kRecord);
  const std::string good = FileText("\"" + cipher + "\"");
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  // The whole file: flipped bits, and cut at many lengths.
  for (int i = 0; i < 600; ++i) {
    std::string f = good;
    for (int k = 0, n = 1 + int(pick(3)); k < n; ++k) f[pick(f.size())] ^= static_cast<char>(1u << pick(8));
    out.push_back(f);
  }
  for (size_t len = 0; len < good.size(); len += 1 + pick(3)) out.push_back(good.substr(0, len));
  // The stored text: Base64 that is damaged, cut or not Base64 at all.
  for (int i = 0; i < 300; ++i) {
    std::string c = cipher;
    c[pick(c.size())] = "!*-_ =A/\\"[pick(9)];
    if (i % 3 == 0) c.resize(pick(c.size()));
    out.push_back(FileText("\"" + c + "\""));
  }
  // A good cipher around JSON that is damaged or cut.
  for (int i = 0; i < 600; ++i) {
    std::string j = kRecord;
    if (i % 2) j.resize(pick(j.size()));
    else j[pick(j.size())] = "{}[]\",:0-9etn \x01\xff"[pick(17)];
    out.push_back(FileText("\"" + Enc(j) + "\""));
  }
  // Values of the wrong type and huge values, under the record's key and beside it.
  for (const char* v : {"12345", "-1", "0", "2147483648", "-2147483649", "9223372036854775807",
                        "-9223372036854775808", "18446744073709551616", "1e400", "-1e400", "1.5", "true", "null",
                        "[]", "{}", "[\"a\"]", "\"\"", "\"\\u0000\"", "\"\\ud800\""})
    out.push_back(FileText(v));
  for (const char* j : {R"({"stars":1e400})", R"({"levelsStars":[1e400]})", R"({"curLevel":18446744073709551616})",
                        R"({"levelsOpen":[true,1]})", R"({"stars":-2147483648,"levelsStars":[2147483647,2147483647]})"})
    out.push_back(FileText("\"" + Enc(j) + "\""));
  return out;
}

class RecordSweep : public game_testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Every start saves with fsync; in memory that costs nothing and the sweep stays quick.
    if (fs::is_directory("/dev/shm")) {
      fs::remove_all(dataDir);
      dataDir = fs::path("/dev/shm") / dataDir.filename();
      fs::create_directories(dataDir);
    }
  }
  PlayerData* Start() {
    auto* gm = engine::CreateObject("GameManager")->AddComponent<game::GameManager>();
    gm->levelsData = game::LevelsData::Load("levels/test_catalogue", nullptr);
    PlayerData* pd = PlayerData::Instance();
    Frames(1);
    return pd;
  }
  void Clear() {
    for (const auto& e : fs::directory_iterator(dataDir)) fs::remove_all(e.path());
  }
};

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(RecordSweep, NoDamagedFileCrashesLosesWhatItHeldOrSpoilsTheNextStart) {
  std::mt19937 rng(20261224);
  const std::vector<std::string> files = DamagedFiles(rng);
  int setAside = 0, keptAside = 0, read = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& damaged = files[i];
    SCOPED_TRACE("file " + std::to_string(i) + ": " + damaged.substr(0, 200));
    rt.reset();
    Clear();
    std::ofstream(dataDir / "settings.json", std::ios::binary) << damaged;
    testing_support::LogCapture log;
    // What a reader of the file finds there, before the game touches it.
    std::optional<Stored> before;
    {
      const fs::path peek = dataDir / "peek";
      fs::create_directories(peek);
      fs::copy_file(dataDir / "settings.json", peek / "settings.json");
      engine::SettingsStore store;
      if (store.Open(peek)) before = store.Get(PlayerData::kKey);
      else before = Stored("<unreadable file>");
      fs::remove_all(peek);
    }
    rt = std::make_unique<engine::Runtime>();
    rt->settings().Open(dataDir);
    UseAssets(game_testing::TestAssets());
    log.lines.clear();
    Start();
    if (const auto& aside = rt->settings().setAside()) {
      ++setAside;
      EXPECT_EQ(Read(*aside), damaged) << "the unreadable file is kept as it was";
    } else if (log.Contains("stored progress could not be read")) {
      ++keptAside;
      engine::SettingsStore disk;
      disk.Open(dataDir);
      EXPECT_EQ(disk.Get(PlayerData::kUnreadableKey), before) << "the unreadable record is kept as it was";
    } else {
      ++read;  // readable, or no record under the key (a new game; the file keeps the rest)
    }
    // The next start reads its own record without a word.
    Relaunch();
    log.lines.clear();
    PlayerData* pd = Start();
    EXPECT_FALSE(log.Contains("could not be read")) << ::testing::PrintToString(log.lines);
    EXPECT_FALSE(log.Contains("unreadable")) << ::testing::PrintToString(log.lines);
    EXPECT_EQ(pd->levelsOpen.size(), 3u);
    if (HasFailure()) break;
  }
  std::cout << "swept " << files.size() << " damaged files: " << setAside << " set aside whole, " << keptAside
            << " records kept aside, " << read << " read or started anew\n";
  EXPECT_GT(setAside, 0);
  EXPECT_GT(keptAside, 0);
}

}  // namespace
