/*
 * Exercises web requests from start to finish against a small local HTTP server, with the test
 * itself pumping the frames. A request is polled through its done state while frames run, and
 * afterwards its ok flag, text and error tell how it ended. Replies take real time while frames
 * take simulated time, so the shared loop sleeps between frames and gives up after a limit. The
 * last test checks the lines that attribution events leave in a log file.
 */
#include "game/platform/web_request.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/reflect.hpp"
#include "game/platform/attribution_client.hpp"
#include "support/http_server.hpp"
#include "support/test_runtime.hpp"

using game::WebRequest;
using testing_support::HttpServer;

namespace {

class WebRequestTest : public testing_support::RuntimeTest {
 protected:
  // Frames until the request ends, with a real-time guard; returns the frames it took.
  int RunUntilDone(const std::shared_ptr<WebRequest>& r, double limitSeconds = 10) {
    auto start = std::chrono::steady_clock::now();
    int frames = 0;
    while (!r->done()) {
      rt->Frame(1.0 / 60);
      ++frames;
      // The frame step is only simulated time, so this pause gives the reply real time to arrive.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      // Breaking out leaves the request unfinished, so callers still have to check its state.
      if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(limitSeconds)) break;
    }
    return frames;
  }
};

TEST_F(WebRequestTest, RepliesArriveWithoutBlockingAFrame) {
  HttpServer server({{"/where", {200, R"({"ip":"1.2.3.4","country":"DE"})", "", 150}}});
  auto r = WebRequest::Get(server.Url("/where"), 5);
  EXPECT_FALSE(r->done());
  auto t0 = std::chrono::steady_clock::now();
  rt->Frame(1.0 / 60);
  // A frame does not wait for the 150 ms reply.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));
  int frames = RunUntilDone(r);
  // With a pause of at least 2 ms per frame, a reply held back 150 ms spans many frames.
  EXPECT_GT(frames, 1);
  ASSERT_TRUE(r->ok()) << r->error();
  EXPECT_EQ(nlohmann::json::parse(r->text())["country"], "DE");
}

struct FailCase {
  const char* name;
  std::string path;  // on the test server, or a whole address when it has "://"
  double timeout;
  const char* errorHas;
};

TEST_F(WebRequestTest, FailuresEndEmptyWithAReason) {
  HttpServer server({{"/slow", {200, "{}", "", 3000}},
                     {"/gone", {404, "nope", "", 0}},
                     {"/to-file", {302, "", "Location: file:///etc/passwd\r\n", 0}}});
  std::vector<FailCase> cases = {
      {"timeout", "/slow", 0.3, "Timeout"},
      {"http error", "/gone", 5, "HTTP status 404"},
      {"redirect to a file", "/to-file", 5, ""},
      {"not http", "file:///etc/passwd", 5, ""},
      {"nobody listening", "http://127.0.0.1:1/", 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::LogCapture logs;
    // An address with its own scheme is used as it stands; a bare path is put on the test server.
    std::string url = c.path.find("://") != std::string::npos ? c.path : server.Url(c.path);
    auto start = std::chrono::steady_clock::now();
    auto r = WebRequest::Get(url, c.timeout);
    RunUntilDone(r);
    ASSERT_TRUE(r->done());
    EXPECT_FALSE(r->ok());
    EXPECT_TRUE(r->text().empty());
    EXPECT_NE(r->error().find(c.errorHas), std::string::npos) << r->error();
    // The capture is made anew for each case, so this means one log line per failure.
    EXPECT_EQ(logs.lines.size(), 1u);
    // The slow reply is held for 3000 ms, so a request that waited for it instead of stopping at
    // 0.3 s would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
}

TEST_F(WebRequestTest, AttributionEventsGoToTheDataFolderWithoutTheKey) {
  auto client = game::GetAttributionClient("secret-key-123");
  EXPECT_EQ(client, game::GetAttributionClient("secret-key-123"));
  client->Connect();
  client->SendEvent("level_start_3", "3");
  // Read while the client still exists, so both events must already be in the file when the calls
  // return.
  std::ifstream in(game::AttributionLogFile());
  ASSERT_TRUE(in) << game::AttributionLogFile();
  EXPECT_EQ(game::AttributionLogFile().parent_path(), dataDir);
  std::string l1, l2;
  std::getline(in, l1);
  std::getline(in, l2);
  auto j1 = nlohmann::json::parse(l1), j2 = nlohmann::json::parse(l2);
  EXPECT_EQ(j1["kind"], "connect");
  EXPECT_EQ(j2["name"], "level_start_3");
  EXPECT_EQ(j2["value"], "3");
  EXPECT_EQ(l1.find("secret-key-123"), std::string::npos);
  // Both lines still carry the same key value, so events sent under one key can be matched.
  EXPECT_EQ(j1["key"], j2["key"]);
  game::SetAttributionClientFactory(nullptr);  // the next test starts with fresh clients
}

}  // namespace
