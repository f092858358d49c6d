// The consent screen against a real HTTP server on 127.0.0.1: when it asks, when it
// goes straight on to the menu, what it stores, and the real first scene as a player
// sees it.

#include "game/services/gdpr.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <fstream>
#include <string>
#include <thread>

#include "engine/device/device.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/resources.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/localization/localization_manager.hpp"
#include "game/platform/web_request.hpp"
#include "game/services/service_settings.hpp"
#include "game/services/stats.hpp"
#include "render/offscreen_fixture.hpp"
#include "support/http_server.hpp"
#include "support/test_runtime.hpp"

namespace {

using game::GDPR;
using testing_support::HttpServer;

// Plays the consent screen through against a local HTTP server and checks the active scene, the
// panels, the stored settings and the number of requests. A scene is loaded first, then the GDPR
// component's linq is pointed at the server before the first frame, because the lookup starts once
// frames run. From there a listed country leads to the question panel and other outcomes lead to
// the menu. Since the transfer runs on the wall clock, the waiting loops run frames and sleep in
// turn. The first fixture calls the answer methods directly, the second clicks through the shipped
// scene and examines its pictures.
HttpServer::Reply Answer(int status, std::string body, int delayMs = 0) {
  HttpServer::Reply r;
  r.status = status;
  r.body = std::move(body);
  r.delayMs = delayMs;
  return r;
}

std::string ServicesAssets() {
  return std::string(RICOSHOT_TEST_DATA_DIR) + "/game/services";
}

// Reads the stored settings as the next start would: from the file on disk.
std::optional<int64_t> StoredOnDisk(const std::filesystem::path& dir) {
  // A second store that shares no memory with rt->settings(), so a value that was set but not yet
  // written does not show. An absent key gives nullopt, which stays distinct from a stored 0, the
  // declined answer.
  engine::SettingsStore disk;
  disk.Open(dir);
  if (!disk.HasKey(GDPR::kSettingsKey)) return std::nullopt;
  return disk.GetInt(GDPR::kSettingsKey, -1);
}

// On a confirmation panel: what the device held at the moment the panel appeared.
class DiskProbe : public engine::Behaviour {
  RICO_COMPONENT(DiskProbe, engine::Behaviour)
 public:
  // Has to be filled in before the panel is shown, as the reading happens at that moment.
  std::filesystem::path dir;
  std::optional<int64_t> seen;
  // Tells a panel that never appeared from one that appeared with nothing stored; seen is empty in
  // both cases.
  bool shown = false;
  // Runs while the panel is being activated, inside the answer method. If the answer were written
  // only after showing the panel, seen would stay empty.
  void OnEnable() override {
    shown = true;
    seen = StoredOnDisk(dir);
  }
};

class ConsentTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    rt->SetAssetsDir(ServicesAssets());
    // Cached resources and settings may come from another folder, so both are renewed after the
    // new one is set.
    engine::Resources::ClearCache();
    game::ServiceSettings::Reload();
  }
  // The test consent scene, its GDPR pointed at url.
  GDPR* Load(const std::string& url) {
    auto err = rt->LoadSceneNow("consent_test");
    EXPECT_FALSE(err) << *err;
    GDPR* g = rt->FindFirst<GDPR>();
    // An empty url keeps the address from the settings. The change comes after loading but before
    // a frame has run, so the request goes to the new address.
    if (g && !url.empty()) g->linq = url;
    return g;
  }
  // Frames until pred holds or `wallSeconds` of wall-clock time have passed (the
  // transfer runs on the machine's clock, not the frame's).
  bool RunUntil(const std::function<bool()>& pred, double wallSeconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    // At least one frame runs before pred is asked, so a state left over from before the call does
    // not end the wait at once without a frame. False means the time ran out.
    do {
      if (std::chrono::steady_clock::now() > end) return false;
      Frames(1);
      // Gives the transfer and the server time to work and keeps the loop from spinning. Game time
      // therefore runs ahead of the wall clock here.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (!pred());
    return true;
  }
  bool AtMenu() const { return rt->activeScene().name == "MainMenu"; }
  bool Shown(const char* panel) const {
    engine::Object* o = nullptr;
    // Goes through the whole object list, since a panel that is hidden must be found as well. A
    // name that matches nothing counts as not shown.
    for (engine::Object* x : rt->AllObjects())
      if (x->name() == panel) o = x;
    return o && o->activeSelf();
  }
};

TEST_F(ConsentTest, AStoredAnswerOfAnyValueSkipsTheRequestAndOpensTheMenu) {
  HttpServer server({{"/json", Answer(200, R"({"country":"DE"})")}});
  // The 7 is no answer the screen itself stores; it shows that the key's presence decides, not its
  // value.
  for (int stored : {1, 0, 7}) {
    SCOPED_TRACE(stored);
    rt->settings().SetInt(GDPR::kSettingsKey, stored);
    Load(server.Url("/json"));
    Frames(1);
    EXPECT_TRUE(AtMenu());
    EXPECT_EQ(rt->FindFirst<GDPR>(), nullptr);
    // One server serves all three rounds, so the zero also covers the rounds before.
    EXPECT_EQ(server.hits(), 0);
  }
}

TEST_F(ConsentTest, RepliesThatDoNotNameAListedCountryOpenTheMenuAndStoreNothing) {
  struct Case {
    const char* what;
    HttpServer::Reply reply;
    bool logged;  // a reply that is not a JSON object gets one warning of its own
  };
  const Case cases[] = {
      {"unlisted country", Answer(200, R"({"ip":"1.2.3.4","country":"US","city":"X"})"), false},
      {"no country", Answer(200, R"({"ip":"1.2.3.4"})"), false},
      {"country not a text", Answer(200, R"({"country":49})"), false},
      {"other case", Answer(200, R"({"country":"de"})"), false},
      {"empty reply", Answer(200, ""), false},
      {"server error", Answer(500, R"({"country":"DE"})"), false},
      {"not JSON", Answer(200, "<html>busy</html>"), true},
      {"JSON but no object", Answer(200, R"(["DE"])"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new server for each case starts the hit count at zero, so the 1 expected below means a
    // single request without a retry.
    HttpServer server({{"/json", c.reply}});
    testing_support::LogCapture log;
    Load(server.Url("/json"));
    EXPECT_TRUE(RunUntil([&] { return AtMenu(); }));
    EXPECT_EQ(server.hits(), 1);
    // Also matters for the next case: a stored answer would skip its request altogether.
    EXPECT_FALSE(rt->settings().HasKey(GDPR::kSettingsKey));
    // Checked both ways: replies that are not an object must leave the warning, and the others,
    // the empty one included, must not.
    EXPECT_EQ(log.Contains("did not answer with a JSON object"), c.logged);
  }
}

TEST_F(ConsentTest, AServiceThatNeverAnswersIsLeftAfterTheTimeLimit) {
  // The reply names a listed country but comes after 20 s, so reaching the menu can only be due to
  // the time limit.
  HttpServer server({{"/json", Answer(200, R"({"country":"DE"})", 20000)}});
  GDPR* g = Load(server.Url("/json"));
  EXPECT_FLOAT_EQ(g->requestTimeout, 5);  // the setting's value
  g->requestTimeout = 0.3f;
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(RunUntil([&] { return AtMenu(); }, 10));
  // Under 5 s shows that the shortened limit of 0.3 s was used and not the 5 s from the settings.
  // The wait above allows 10 s so that this difference can show.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(rt->settings().HasKey(GDPR::kSettingsKey));
}

TEST_F(ConsentTest, AListedCountryAsksAndEachAnswerIsOnTheDeviceBeforeItsPanelShows) {
  struct Case {
    const char* panel;
    void (GDPR::*answer)();
    int64_t stored;
  };
  for (Case c : {Case{"PanelY", &GDPR::OpenY, 1}, Case{"PanelN", &GDPR::OpenN, 0}}) {
    SCOPED_TRACE(c.panel);
    // Clears the answer of the round before, on disk as well. Otherwise the second round would
    // skip the question, and the probe could read the old 1 from the file.
    rt->settings().DeleteKey(GDPR::kSettingsKey);
    rt->settings().Flush();
    HttpServer server(
        {{"/json", Answer(200, R"({"ip":"5.6.7.8","country":"DE","org":"AS1 Net"})")}});
    GDPR* g = Load(server.Url("/json"));
    ASSERT_TRUE(RunUntil([&] { return Shown("PanelQ"); }));
    EXPECT_FALSE(Shown("PanelY"));
    EXPECT_FALSE(Shown("PanelN"));
    EXPECT_EQ(g->_return, "DE");
    EXPECT_FALSE(rt->settings().HasKey(GDPR::kSettingsKey));

    engine::Object* panel = g->PanelY.get();
    if (c.stored == 0) panel = g->PanelN.get();
    // Added while the panel is still hidden, so its OnEnable first runs when the answer method
    // shows the panel.
    auto* probe = panel->AddComponent<DiskProbe>();
    probe->dir = dataDir;
    (g->*c.answer)();
    EXPECT_TRUE(probe->shown);
    // Compares with an optional, so for the declined answer an absent key does not pass as 0.
    EXPECT_EQ(probe->seen, c.stored);
    // Half a second of game time in which the screen must not move on by itself.
    Frames(30);
    EXPECT_FALSE(AtMenu());  // the panel's own button goes on
    g->StartGame();
    Frames(1);
    EXPECT_TRUE(AtMenu());
  }
}

TEST_F(ConsentTest, LearnMoreOpensThePrivacyPolicyPage) {
  // The list of opened pages is shared by the whole process, so pages from earlier tests would
  // spoil the count.
  engine::Device::ClearOpenedUrls();
  GDPR* g = Load("");
  g->LearnMore();
  ASSERT_EQ(engine::Device::openedUrls().size(), 1u);
  EXPECT_EQ(engine::Device::openedUrls()[0], "https://privacy.test/policy");
}

TEST_F(ConsentTest, BadSettingsAreReportedOnceEachAndTheBuiltInValuesStand) {
  auto dir = testing_support::MakeTempDir("bad-services");
  std::filesystem::create_directories(dir / "config");
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before it is read. Three of the four entries have the wrong type, which gives the three log
  // lines counted below; the valid privacyPolicy must still be taken over.
  std::ofstream(dir / "config/services.json")
      << R"({"consent": {"linq": 5, "Codes": "DE", "privacyPolicy": "https://p.test", "requestTimeout": "soon"}})";
  rt->SetAssetsDir(dir);
  game::ServiceSettings::Reload();
  testing_support::LogCapture log;
  // No scene and no frame are needed: the component has its settings as soon as it is added.
  GDPR* g = engine::CreateObject("GDPR")->AddComponent<GDPR>();
  EXPECT_EQ(g->linq, "");
  EXPECT_TRUE(g->Codes.empty());
  EXPECT_EQ(g->privacyPolicy, "https://p.test");
  EXPECT_FLOAT_EQ(g->requestTimeout, GDPR::kDefaultTimeout);
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_TRUE(log.Contains("\"Codes\" must be a list of texts"));

  // Cut off in the middle, so the file as a whole cannot be parsed.
  std::ofstream(dir / "config/services.json") << "{\"consent\": ";
  game::ServiceSettings::Reload();
  // Clearing after Reload means the one line counted below comes from creating the components: the
  // first reports the broken file and the second stays silent.
  log.lines.clear();
  engine::CreateObject("GDPR")->AddComponent<GDPR>();
  engine::CreateObject("GDPR")->AddComponent<GDPR>();
  EXPECT_EQ(log.lines.size(), 1u);
  std::filesystem::remove_all(dir);
}

TEST(StatsTest, ReadsMembersByNameAndLeavesTheRestEmpty) {
  game::Stats s = game::Stats::FromJson(nlohmann::json::parse(
      R"({"ip":"1.2.3.4","hostname":"h","city":"Berlin","region":"BE","country":"DE","loc":"52.5,13.4",
          "postal":"10115","org":"AS1","timezone":"Europe/Berlin","extra":{"a":1}})"));
  EXPECT_EQ(s.ip, "1.2.3.4");
  EXPECT_EQ(s.city, "Berlin");
  EXPECT_EQ(s.country, "DE");
  EXPECT_EQ(s.loc, "52.5,13.4");
  EXPECT_EQ(s.postal, "10115");
  EXPECT_EQ(s.org, "AS1");
  // Shows two ways to end up empty: city is there but is a number, and ip is absent.
  game::Stats partial =
      game::Stats::FromJson(nlohmann::json::parse(R"({"country":"FR","city":3})"));
  EXPECT_EQ(partial.country, "FR");
  EXPECT_EQ(partial.city, "");
  EXPECT_EQ(partial.ip, "");
}

// The shipped first scene, drawn offscreen, answered by clicks.
class ConsentSceneTest : public testing_support::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    rt->SetAssetsDir(RICOSHOT_ASSETS_DIR);
    engine::Resources::ClearCache();
    game::ServiceSettings::Reload();
  }
  void Click(engine::Object& o) {
    engine::Vec3 c[4];
    o.GetComponent<engine::UiRect>()->GetWorldCorners(c);
    // Corners 0 and 2 lie opposite each other, so their average is the centre: (100, 50) and (300,
    // 110) give (200, 80).
    engine::Vec2 p{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    engine::Input::InjectPointer(p, true);
    // Press and release need a frame each; injected within one frame, the press would be
    // overwritten before the interface had seen it.
    Frames(1);
    engine::Input::InjectPointer(p, false);
    Frames(1);
  }
  GDPR* Open(const std::string& lang, HttpServer& server) {
    auto err = rt->LoadSceneNow(std::string(RICOSHOT_ASSETS_DIR) + "/scenes/Consent.json");
    EXPECT_FALSE(err) << *err;
    // Language and address are both set before the first frame, so the texts and the request start
    // out with them.
    game::LocalizationManager::Instance()->SetLang(lang);
    GDPR* g = rt->FindFirst<GDPR>();
    g->linq = server.Url("/json");
    Frames(1);  // the panels hide before the first picture
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Gives up after 5 s and returns all the same, so a caller that relies on the question has to
    // check PanelQ itself.
    while (!g->PanelQ->activeSelf() && std::chrono::steady_clock::now() < end) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Frames(2);
    return g;
  }
};

TEST_F(ConsentSceneTest, TheQuestionShowsInThePlayersLanguageAndAcceptIsStored) {
  HttpServer server({{"/json", Answer(200, R"({"country":"FR"})")}});
  GDPR* g = Open("EN", server);
  ASSERT_TRUE(g->PanelQ->activeSelf());
  EXPECT_FALSE(g->PanelY->activeSelf());
  EXPECT_EQ(g->linq, server.Url("/json"));
  Render();
  Save("consent_question_en.png");
  // The window's yellow frame around the middle, the two yellow buttons in its lower
  // half, the dark backdrop at the edges.
  const engine::Color button{1, 0xb7 / 255.f, 0x03 / 255.f, 1};
  // The area is 140 by 30, or 4200 pixels. Asking for 1000 of them in the button's colour leaves
  // room for the label and the edges while still proving that a button is there.
  EXPECT_GT(CountNear(kW / 2 - 160, 100, kW / 2 - 20, 130, button, 0.1f), 1000);
  EXPECT_GT(CountNear(kW / 2 + 20, 100, kW / 2 + 160, 130, button, 0.1f), 1000);
  EXPECT_COLOR(image.At(10, 10), (engine::Color{0x1b / 255.f, 0x1c / 255.f, 0x2b / 255.f, 1}));

  engine::Object& accept = g->PanelQ->transform().Find("Window/Accept")->gameObject();
  EXPECT_EQ(accept.transform().Find("Label")->gameObject().GetComponent<engine::UiText>()->text,
            "Yes, accept");
  Click(accept);
  EXPECT_EQ(rt->settings().GetInt(GDPR::kSettingsKey, -1), 1);
  // The line before reads the running store; this one reads the file, so the answer must have been
  // written without waiting for the program to end.
  EXPECT_EQ(StoredOnDisk(dataDir), 1);
  ASSERT_TRUE(g->PanelY->activeSelf());
  Frames(2);
  Render();
  Save("consent_accepted_en.png");
  EXPECT_GT(CountNear(kW / 2 - 80, 70, kW / 2 + 80, 100, button, 0.1f), 1500);  // its Start button
}

TEST_F(ConsentSceneTest, DeclineInRussianIsStoredAsZero) {
  HttpServer server({{"/json", Answer(200, R"({"country":"DE"})")}});
  GDPR* g = Open("RU", server);
  Render();
  Save("consent_question_ru.png");
  engine::Object& decline = g->PanelQ->transform().Find("Window/Decline")->gameObject();
  EXPECT_EQ(decline.transform().Find("Label")->gameObject().GetComponent<engine::UiText>()->text,
            "Нет, спасибо");
  Click(decline);
  // The 0 has to be present in the file: with no key the function returns nullopt and the
  // comparison fails.
  EXPECT_EQ(StoredOnDisk(dataDir), 0);
  EXPECT_TRUE(g->PanelN->activeSelf());
  EXPECT_FALSE(g->PanelY->activeSelf());
}

}  // namespace

namespace {

// While the location is asked the shipped screen shows a word with dots that keep
// moving, and at the time limit it goes on to the menu without an answer.
TEST_F(ConsentSceneTest, WhileTheLookupRunsTheScreenShowsItIsAliveAndGoesOnAtTheLimit) {
  HttpServer server({{"/json", Answer(200, R"({"country":"DE"})", 20000)}});
  // Loaded by hand and not through Open, which would wait for a question that does not come here.
  auto err = rt->LoadSceneNow(std::string(RICOSHOT_ASSETS_DIR) + "/scenes/Consent.json");
  ASSERT_FALSE(err) << *err;
  game::LocalizationManager::Instance()->SetLang("EN");
  GDPR* g = rt->FindFirst<GDPR>();
  g->linq = server.Url("/json");
  // Short enough to keep the test quick, yet long enough for the dots to change several times.
  g->requestTimeout = 1.0f;
  Frames(1);
  ASSERT_TRUE(g->waitingSign);
  EXPECT_TRUE(g->waitingSign->activeInHierarchy());
  auto* text = g->waitingSign->GetComponent<engine::UiText>();
  std::set<std::string> seen;
  const auto start = std::chrono::steady_clock::now();
  // The scene is checked before each reading, because the text belongs to it and goes away when
  // the menu opens.
  while (rt->activeScene().name == "Consent" &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    // A set keeps different texts once, so its size is the number of distinct states the sign went
    // through.
    seen.insert(text->text);
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(rt->activeScene().name, "MainMenu") << "still waiting after the time limit";
  // Lies between the limit of 1 s and the reply after 20 s, so only the limit can have ended the
  // wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_GE(seen.size(), 3u) << "the sign stood still";
  for (const std::string& s : seen) EXPECT_TRUE(s.starts_with("Checking your region")) << s;
}

}  // namespace
