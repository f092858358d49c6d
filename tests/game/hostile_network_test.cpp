// The consent screen's country look-up against hostile servers on 127.0.0.1, and against
// a name server that never answers: the frames keep coming, the time limit holds, the
// screen goes on to the menu, and nothing is stored.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "engine/scene/resources.hpp"
#include "game/platform/web_request.hpp"
#include "game/services/gdpr.hpp"
#include "game/services/service_settings.hpp"
#include "support/http_server.hpp"
#include "support/test_runtime.hpp"

namespace {

using game::GDPR;
using testing_support::HttpServer;
using Clock = std::chrono::steady_clock;

// What a look-up did, as the player would feel it.
struct Outcome {
  bool atMenu = false;
  double seconds = 0;        // wall time from the first frame to the menu
  double longestFrame = 0;   // wall time of the slowest frame
  bool stored = false;       // an answer under "GDPR" on disk
};

// The test consent scene asking `url` with a time limit, run at about 200 frames a
// second of wall time until the menu opens or `give up` seconds pass.
Outcome AskCountry(engine::Runtime& rt, const std::filesystem::path& dataDir, const std::string& url,
                   float timeout, double giveUp = 8) {
  Outcome o;
  rt.SetAssetsDir(std::string(RICOSHOT_TEST_DATA_DIR) + "/game/services");
  engine::Resources::ClearCache();
  game::ServiceSettings::Reload();
  if (auto err = rt.LoadSceneNow("consent_test")) return o;
  GDPR* g = rt.FindFirst<GDPR>();
  if (!g) return o;
  g->linq = url;
  g->requestTimeout = timeout;
  const auto start = Clock::now();
  while (rt.activeScene().name != "MainMenu") {
    const auto before = Clock::now();
    if (std::chrono::duration<double>(before - start).count() > giveUp) break;
    rt.Frame(1.0 / 60);
    o.longestFrame = std::max(o.longestFrame, std::chrono::duration<double>(Clock::now() - before).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  o.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  o.atMenu = rt.activeScene().name == "MainMenu";
  engine::SettingsStore disk;
  disk.Open(dataDir);
  o.stored = disk.HasKey(GDPR::kSettingsKey);
  return o;
}

// A frame that takes this long is a stall a player sees; a look-up's own work is far less.
constexpr double kStall = 0.25;

HttpServer::Reply Raw(std::string bytes, int dripMs = 0) {
  HttpServer::Reply r;
  r.raw = std::move(bytes);
  r.dripMs = dripMs;
  return r;
}

class HostileServers : public testing_support::RuntimeTest {};

TEST_F(HostileServers, EveryModeOpensTheMenuInTimeWithoutAStallAndStoresNothing) {
  std::string garbage(10 << 20, '\0');
  std::mt19937 rng(7);
  for (char& c : garbage) c = static_cast<char>(rng());
  HttpServer::Reply hang;
  hang.delayMs = 60000;  // holds the connection, never answers
  HttpServer::Reply huge;
  huge.body = std::string(10 << 20, '{');  // a well formed reply of 10 MB
  HttpServer::Reply reset;
  reset.reset = true;
  HttpServer::Reply loop;
  loop.status = 302;
  loop.extraHeaders = "Location: /loop\r\n";
  HttpServer::Reply badJson;
  badJson.body = R"({"country": "DE", )";
  HttpServer::Reply deepJson;
  deepJson.body = std::string(500000, '[');
  HttpServer::Reply failing;
  failing.status = 500;
  failing.body = R"({"country": "DE"})";
  const std::string dripped = "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n{\"country\": \"DE\"}";

  struct Case {
    const char* mode;
    std::string path;
    HttpServer::Reply reply;
    bool endsAtLimit;  // true: only the time limit ends it
  } cases[] = {
      {"hang", "/hang", hang, true},
      {"drip", "/drip", Raw(dripped, 100), true},
      {"10 MB garbage", "/garbage", Raw(garbage), false},
      {"10 MB reply", "/huge", huge, false},
      {"bad JSON", "/bad", badJson, false},
      {"deep JSON", "/deep", deepJson, false},
      {"500", "/fail", failing, false},
      {"reset", "/reset", reset, false},
      {"redirect loop", "/loop", loop, false},
  };
  const float limit = 1.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    HttpServer server({{c.path, c.reply}});
    const Outcome o = AskCountry(*rt, dataDir, server.Url(c.path), limit);
    EXPECT_TRUE(o.atMenu);
    EXPECT_GE(server.hits(), 1);
    EXPECT_LT(o.longestFrame, kStall);
    EXPECT_FALSE(o.stored);
    if (c.endsAtLimit) {
      EXPECT_GE(o.seconds, limit * 0.9);
    }
    EXPECT_LT(o.seconds, limit + 1.0) << "the time limit holds";
  }
}

// Runs body in a child process with a network of its own (loopback only) whose name
// server, on 127.0.0.1:53, reads every query and answers none. The child's findings come
// back as text, empty when all held; nothing when this machine cannot make such a network.
std::optional<std::string> WithSilentNameServer(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    auto finish = [&](int code, const std::string& text) {
      ssize_t ignored = ::write(fds[1], text.data(), text.size());
      (void)ignored;
      ::_exit(code);
    };
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) finish(77, "no user namespaces");
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq lo{};
    std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
    lo.ifr_flags = IFF_UP | IFF_RUNNING;
    if (::ioctl(s, SIOCSIFFLAGS, &lo) != 0) finish(77, "cannot bring up loopback");
    const char* conf = "/tmp/ricoshot-silent-resolv.conf";
    std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:4 attempts:2\n";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(conf, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
      finish(77, "cannot put a resolv.conf in place");
    const int dns = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(53);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(dns, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) finish(77, "cannot serve port 53");
    std::atomic<int> queries{0};
    std::thread([&] {
      char buf[512];
      while (::recv(dns, buf, sizeof buf, 0) > 0) ++queries;
    }).detach();
    std::string found = body();
    if (queries == 0) found += "the name server was never asked; ";
    finish(0, found);
  }
  ::close(fds[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child died (status " + std::to_string(status) + ")";
  return text;
}

class SilentNameServer : public ::testing::Test {};

TEST_F(SilentNameServer, TheLookUpTimesOutWithoutStallingAFrameAndQuittingIsImmediate) {
  auto found = WithSilentNameServer([] {
    std::string bad;
    const auto dir = testing_support::MakeTempDir("silent-dns");
    {
      engine::Runtime rt;
      rt.settings().Open(dir);
      const Outcome o = AskCountry(rt, dir, "http://country.silent.test/json", 0.5f);
      if (!o.atMenu) bad += "the menu never opened; ";
      if (o.longestFrame >= kStall) bad += "a frame took " + std::to_string(o.longestFrame) + " s; ";
      if (o.seconds >= 1.5) bad += "the look-up ended after " + std::to_string(o.seconds) + " s; ";
      if (o.stored) bad += "an answer was stored; ";
    }
    // A quit while the look-up still waits for the name server.
    auto rt = std::make_unique<engine::Runtime>();
    rt->settings().Open(dir);
    auto req = game::WebRequest::Get("http://quit.silent.test/json", 30);
    for (int i = 0; i < 5; ++i) rt->Frame(1.0 / 60);
    if (req->done()) bad += "the look-up ended before any answer; ";
    const auto before = Clock::now();
    rt.reset();
    const double quit = std::chrono::duration<double>(Clock::now() - before).count();
    if (quit >= kStall) bad += "quitting took " + std::to_string(quit) + " s; ";
    std::filesystem::remove_all(dir);
    return bad;
  });
  if (!found) GTEST_SKIP() << "this machine cannot make a private network with its own name server";
  EXPECT_EQ(*found, "");
}

}  // namespace
