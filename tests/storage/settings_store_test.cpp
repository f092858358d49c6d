/*
 * Exercises SettingsStore on real folders: what Open accepts or sets aside, what reads return,
 * when the store is dirty, and what Flush leaves on disk when it succeeds, fails or is killed. The
 * fixture gives each test its own temporary root and collects log lines, so files and messages can
 * both be checked. What was saved is judged through a second store opened on the same folder,
 * since the first could answer from memory. Two tests fork, so that a kill or a file size limit
 * hits only the child.
 */
#include "engine/storage/settings_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::SettingsStore;

namespace {

// Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty string, not
// an error.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Each version the crash test writes can be recognised as whole: blob is n's digits repeated.
std::string VersionBlob(int64_t n) {
  // The size is checked before each append, so the blob may overshoot: n = 100 takes 87382 repeats
  // and gives 262146 bytes, 2 over 256 KiB.
  std::string digits = std::to_string(n), blob;
  while (blob.size() < 256 * 1024) blob += digits;
  return blob;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "ricoshot-settings-XXXXXX").string();
    // mkdtemp replaces the X's inside templ itself, so root_ is taken from it only afterwards.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    // Only the path is set. The folder does not exist yet, so Open has to create it.
    dir_ = root_ / "data";
    engine::SetLogSink([this](LogLevel level, std::string_view m) { logs_.push_back({level, std::string(m)}); });
  }
  void TearDown() override {
    engine::SetLogSink(nullptr);
    std::error_code ec;
    // The read-only folder test takes write permission away, and remove_all could not empty the
    // folder without it. ec absorbs the error when the folder was never made.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  fs::path file() const { return dir_ / "settings.json"; }

  struct Line {
    LogLevel level;
    std::string text;
  };
  fs::path root_, dir_;
  std::vector<Line> logs_;
};

}  // namespace

TEST_F(SettingsStoreTest, MissingFileIsAFreshStoreAndCleanFlushWritesNothing) {
  SettingsStore s;
  EXPECT_TRUE(s.Open(dir_));
  EXPECT_TRUE(fs::is_directory(dir_));
  EXPECT_EQ(s.file(), file());
  EXPECT_FALSE(s.setAside().has_value());
  EXPECT_FALSE(s.HasKey("anything"));
  EXPECT_TRUE(s.Flush());
  // Opening makes the folder, but a flush without changes succeeds without making a file.
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_TRUE(logs_.empty());
}

TEST_F(SettingsStoreTest, ValuesSurviveAReopen) {
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"empty", ""},
      {"unicode", "h\xC3\xA9llo \xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x8E\xAF"},
      {"escapes", "quote\" back\\slash\nnew line\ttab"},
      {"\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", "unicode key"},
  };
  // 2^40 needs more than 32 bits, and the maximum, 2^63 - 1, has no exact double, so a narrower
  // type or a detour through floating point would show.
  const std::vector<std::pair<std::string, int64_t>> ints = {
      {"zero", 0},
      {"negative", -42},
      {"big", int64_t(1) << 40},
      {"max", std::numeric_limits<int64_t>::max()},
      {"min", std::numeric_limits<int64_t>::min()},
  };
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_));
    for (const auto& [k, v] : strings) s.SetString(k, v);
    for (const auto& [k, v] : ints) s.SetInt(k, v);
    EXPECT_TRUE(s.dirty());
    ASSERT_TRUE(s.Flush());
    EXPECT_FALSE(s.dirty());
  }
  SettingsStore r;
  ASSERT_TRUE(r.Open(dir_));
  for (const auto& [k, v] : strings) {
    EXPECT_TRUE(r.HasKey(k)) << k;
    // The default differs from every stored value, so a lost key shows; the empty string must come
    // back empty, not as "default".
    EXPECT_EQ(r.GetString(k, "default"), v) << k;
  }
  for (const auto& [k, v] : ints) EXPECT_EQ(r.GetInt(k, 7), v) << k;
  EXPECT_FALSE(fs::exists(dir_ / "settings.json.tmp"));
  EXPECT_TRUE(logs_.empty());
}

TEST_F(SettingsStoreTest, TypeMismatchAndMissingKeyGiveTheDefault) {
  // This store is never opened: setting and reading work on memory alone.
  SettingsStore s;
  s.SetString("name", "ace");
  s.SetInt("level", 3);
  EXPECT_EQ(s.GetInt("name", -1), -1);
  EXPECT_EQ(s.GetString("level", "none"), "none");
  EXPECT_EQ(s.GetInt("missing", 9), 9);
  EXPECT_EQ(s.GetString("missing", "x"), "x");
  // A key changes type when set again.
  s.SetInt("name", 5);
  EXPECT_EQ(s.GetInt("name", -1), 5);
  EXPECT_EQ(s.GetString("name", "gone"), "gone");
}

TEST_F(SettingsStoreTest, DeletesArePersisted) {
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_));
    s.SetInt("keep", 1);
    s.SetInt("drop", 2);
    s.SetString("also", "x");
    s.DeleteKey("drop");
    EXPECT_FALSE(s.HasKey("drop"));
    EXPECT_TRUE(s.HasKey("keep"));
    ASSERT_TRUE(s.Flush());
    // Deleting an absent key changes nothing, so the store stays clean after the flush above.
    s.DeleteKey("not there");
    EXPECT_FALSE(s.dirty());
  }
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_));
    EXPECT_TRUE(s.HasKey("keep"));
    EXPECT_TRUE(s.HasKey("also"));
    EXPECT_FALSE(s.HasKey("drop"));
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("keep"));
    ASSERT_TRUE(s.Flush());
  }
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir_));
  EXPECT_FALSE(s.HasKey("keep"));
  EXPECT_FALSE(s.HasKey("also"));
}

TEST_F(SettingsStoreTest, UnreadableFileIsSetAsideAndAFreshStoreIsUsed) {
  // Each case is either not JSON, not an object at the top, or an object with a member that is
  // neither string nor integer. One such member condemns the whole file, and an empty file counts
  // as unreadable although a missing one does not. The binary case passes its length, as its
  // leading zero byte would otherwise end the string.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not json", "not json{"},
      {"array", "[1,2]"},
      {"array member", "{\"a\": [1]}"},
      {"float member", "{\"a\": 1.5}"},
      {"empty file", ""},
      {"binary", std::string("\x00\xFF\xFE\x01{\"a\":1}\x80", 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    // WriteBytes does not create folders, so the emptied one is made again before the bad file
    // goes in.
    fs::create_directories(dir_);
    WriteBytes(file(), c.bytes);
    logs_.clear();

    SettingsStore s;
    EXPECT_FALSE(s.Open(dir_));
    ASSERT_TRUE(s.setAside().has_value());
    const fs::path aside = *s.setAside();
    EXPECT_EQ(aside.parent_path(), dir_);
    // rfind from position 0 can match only at the start, which makes this a prefix test; the rest
    // of the name is left open.
    EXPECT_EQ(aside.filename().string().rfind("settings.json.corrupt-", 0), 0u) << aside;
    EXPECT_EQ(ReadBytes(aside), c.bytes);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_FALSE(s.HasKey("a"));
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_EQ(logs_[0].level, LogLevel::Warning);
    EXPECT_NE(logs_[0].text.find(file().string()), std::string::npos) << logs_[0].text;
    EXPECT_NE(logs_[0].text.find(aside.string()), std::string::npos) << logs_[0].text;

    s.SetString("fresh", "yes");
    ASSERT_TRUE(s.Flush());
    SettingsStore r;
    EXPECT_TRUE(r.Open(dir_));
    EXPECT_EQ(r.GetString("fresh"), "yes");
    EXPECT_EQ(ReadBytes(aside), c.bytes);
  }
}

TEST_F(SettingsStoreTest, RepeatedCorruptionNeverOverwritesAnEarlierSetAside) {
  fs::create_directories(dir_);
  std::vector<fs::path> asides;
  for (int i = 0; i < 3; ++i) {
    // Each round writes different bytes, so an overwritten copy would show as, say, "broken 2"
    // where "broken 0" belongs.
    WriteBytes(file(), "broken " + std::to_string(i));
    SettingsStore s;
    EXPECT_FALSE(s.Open(dir_));
    ASSERT_TRUE(s.setAside().has_value());
    asides.push_back(*s.setAside());
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadBytes(asides[i]), "broken " + std::to_string(i)) << asides[i];
}

TEST_F(SettingsStoreTest, LeftoverTemporaryFileIsIgnored) {
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_));
    s.SetString("name", "good");
    ASSERT_TRUE(s.Flush());
  }
  // An unterminated string, as a save cut short would leave it. Open must neither read it nor
  // warn, and the next flush must still end with no temporary file.
  WriteBytes(dir_ / "settings.json.tmp", "{\"name\": \"torn");
  SettingsStore s;
  EXPECT_TRUE(s.Open(dir_));
  EXPECT_FALSE(s.setAside().has_value());
  EXPECT_EQ(s.GetString("name"), "good");
  EXPECT_TRUE(logs_.empty());
  s.SetInt("n", 1);
  ASSERT_TRUE(s.Flush());
  EXPECT_FALSE(fs::exists(dir_ / "settings.json.tmp"));
  SettingsStore r;
  ASSERT_TRUE(r.Open(dir_));
  EXPECT_EQ(r.GetString("name"), "good");
  EXPECT_EQ(r.GetInt("n"), 1);
}

// A process killed at an arbitrary point while saving must leave one complete version.
TEST_F(SettingsStoreTest, KillDuringFlushLeavesACompleteVersion) {
  {
    // Version 0 gives the first child a file to open and the first round something to compare
    // with.
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_));
    s.SetInt("n", 0);
    s.SetString("blob", VersionBlob(0));
    ASSERT_TRUE(s.Flush());
  }
  int64_t last = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Through this pipe the child reports its first finished save. Without the wait, the shortest
    // delay could kill it before any save, and n would not have grown.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      SettingsStore s;
      // The child leaves only through _exit or the kill, so it never runs TearDown, which would
      // delete the folder the parent still uses.
      if (!s.Open(dir_)) _exit(1);
      for (int64_t n = s.GetInt("n") + 1;; ++n) {
        s.SetInt("n", n);
        s.SetString("blob", VersionBlob(n));
        if (!s.Flush()) _exit(2);
        if (ready[1] >= 0) {  // tell the parent we are saving in a loop now
          (void)!write(ready[1], "x", 1);
          close(ready[1]);
          ready[1] = -1;
        }
      }
    }
    // With the parent's copy of the write end closed, read returns 0 if the child dies early; left
    // open, it would block forever.
    close(ready[1]);
    char c;
    const bool started = read(ready[0], &c, 1) == 1;
    close(ready[0]);
    // Delays of 1, 4, 7, 10, 13 and 16 ms spread the kills over different points of the save loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + 3 * round));
    kill(pid, SIGKILL);
    int status = 0;
    // The folder is read only after the child is gone, and the assertions come after this too, so
    // a failing one leaves no process behind.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "child exited early, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status));

    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_));
    ASSERT_TRUE(s.HasKey("n"));
    const int64_t n = s.GetInt("n", -1);
    EXPECT_GT(n, last);  // the child finished at least one save before the kill
    // n and blob are set separately but saved by one flush, so they must agree. Comparing inside
    // EXPECT_TRUE keeps a failure from printing two 256 KiB strings.
    EXPECT_TRUE(s.GetString("blob") == VersionBlob(n)) << "torn version at n=" << n;
    last = n;
  }
  EXPECT_TRUE(logs_.empty());
}

// A write that stops partway (disk full, file size limit) must not touch the saved file.
// Unlike a random kill, this hits the middle of the write every time.
TEST_F(SettingsStoreTest, WriteFailingPartwayLeavesTheEarlierFile) {
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_));
    s.SetInt("n", 1);
    s.SetString("blob", VersionBlob(1).substr(0, 1000));
    ASSERT_TRUE(s.Flush());
  }
  const std::string before = ReadBytes(file());
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // SIGXFSZ would by default end the process; ignored, it lets the write return an error that
  // Flush can report.
  if (pid == 0) {
    // Only the child gets the limit; writes past it fail with EFBIG.
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    // The limit lies between the small file saved above and the 256 KiB blob, so the child can
    // still open the store but its save stops partway. Only the soft limit changes.
    lim.rlim_cur = 64 * 1024;
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(3);
    SettingsStore s;
    if (!s.Open(dir_)) _exit(4);
    s.SetInt("n", 2);
    s.SetString("blob", VersionBlob(2));
    const bool failed = !s.Flush() && s.dirty();
    _exit(failed ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: flush reported success, 3/4: setup failed";
  EXPECT_EQ(ReadBytes(file()), before);
  EXPECT_FALSE(fs::exists(dir_ / "settings.json.tmp"));
}

TEST_F(SettingsStoreTest, FlushIntoAVanishedFolderFailsAndKeepsChanges) {
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir_));
  s.SetString("name", "before");
  ASSERT_TRUE(s.Flush());

  const fs::path moved = root_ / "moved";
  // Renaming takes the path away but keeps the saved file, so the test can check that Flush
  // neither recreates the folder nor alters the earlier save.
  fs::rename(dir_, moved);
  s.SetString("name", "after");
  logs_.clear();
  EXPECT_FALSE(s.Flush());
  EXPECT_TRUE(s.dirty());
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_EQ(logs_[0].level, LogLevel::Error);
  EXPECT_FALSE(fs::exists(dir_));
  EXPECT_FALSE(fs::exists(moved / "settings.json.tmp"));
  SettingsStore earlier;
  ASSERT_TRUE(earlier.Open(moved));
  EXPECT_EQ(earlier.GetString("name"), "before");

  // The change was kept, so a later save succeeds once the folder is back.
  fs::rename(moved, dir_);
  EXPECT_TRUE(s.Flush());
  SettingsStore r;
  ASSERT_TRUE(r.Open(dir_));
  EXPECT_EQ(r.GetString("name"), "after");
}

TEST_F(SettingsStoreTest, FlushIntoAReadOnlyFolderFailsAndLeavesTheFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir_));
  s.SetString("name", "before");
  ASSERT_TRUE(s.Flush());
  const std::string before = ReadBytes(file());

  // No entry can be created or renamed here, yet settings.json itself stays writable, so a flush
  // that wrote straight into it would wrongly succeed.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  s.SetString("name", "after");
  logs_.clear();
  EXPECT_FALSE(s.Flush());
  EXPECT_TRUE(s.dirty());
  EXPECT_EQ(logs_.size(), 1u);
  EXPECT_EQ(ReadBytes(file()), before);
  EXPECT_FALSE(fs::exists(dir_ / "settings.json.tmp"));
}

TEST_F(SettingsStoreTest, UncreatableFolderStaysInMemoryAndFlushFails) {
  fs::create_directories(root_);
  WriteBytes(root_ / "blocker", "a file where a folder should be");
  SettingsStore s;
  // A plain file in the middle of the path makes creating the folder fail, even for root.
  s.Open(root_ / "blocker" / "data");
  EXPECT_EQ(logs_.size(), 1u);
  s.SetInt("n", 1);
  EXPECT_EQ(s.GetInt("n"), 1);
  logs_.clear();
  EXPECT_FALSE(s.Flush());
  EXPECT_EQ(logs_.size(), 1u);
  EXPECT_EQ(ReadBytes(root_ / "blocker"), "a file where a folder should be");
}

TEST(SettingsStoreDataDir, FollowsTheEnvironment) {
  // Returns a copy, as setenv may invalidate the pointer from getenv, and keeps an unset variable
  // apart from an empty one so both can be restored.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
  auto set = [](const char* name, const std::optional<std::string>& v) {
    v ? setenv(name, v->c_str(), 1) : unsetenv(name);
  };
  // XDG_DATA_HOME counts only when it is an absolute path; empty, relative or unset falls back to
  // HOME, and with neither the folder is relative to the working directory.
  const struct {
    std::optional<std::string> xdg, home;
    fs::path want;
  } cases[] = {
      {"/xdg", "/home/u", "/xdg/ricoshot"},
      {"", "/home/u", "/home/u/.local/share/ricoshot"},
      {"relative/dir", "/home/u", "/home/u/.local/share/ricoshot"},
      {std::nullopt, "/home/u", "/home/u/.local/share/ricoshot"},
      {std::nullopt, std::nullopt, "./ricoshot-data"},
  };
  for (const auto& c : cases) {
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    // EXPECT, not ASSERT: a failing case must still reach the lines that restore the environment.
    EXPECT_EQ(SettingsStore::DefaultDataDir(), c.want) << c.xdg.value_or("<unset>") << " " << c.home.value_or("<unset>");
  }
  set("XDG_DATA_HOME", xdg);
  set("HOME", home);
}
