#include <gtest/gtest.h>

#include "core/recorder.hpp"
#include "engine/core/scheduler.hpp"
#include "support/test_runtime.hpp"

using coretest::Events;
using coretest::Recorder;
using engine::Object;
using engine::Ref;

namespace {

class Lifecycle : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    rt->SetAssetsDir(RICOSHOT_TEST_DATA_DIR "/core");
    Events().clear();
  }
  std::vector<std::string> Take() {
    auto e = Events();
    Events().clear();
    return e;
  }
};

using Strings = std::vector<std::string>;

TEST_F(Lifecycle, OrderWithinFramesAndAcrossASceneLoad) {
  ASSERT_FALSE(rt->LoadSceneNow("First").has_value());
  // Creation and enable run at load, object by object; references are already resolved.
  EXPECT_EQ(Take(), (Strings{"a.create", "a.enable", "a/child.create", "a/child.enable", "b.create",
                             "b.enable", "keeper.create", "keeper.enable"}));
  auto* a = rt->FindObject("A")->GetComponent<Recorder>();
  ASSERT_TRUE(a->peer);
  EXPECT_EQ(a->peer->label, "b");
  EXPECT_EQ(rt->FindObject("B")->GetComponent<Recorder>()->other->name(), "Child");

  a->logFrames = true;
  Frames(1, 0.01);
  // Start before the first step, one step of 0.01 s, then the per-frame calls.
  EXPECT_EQ(Take(), (Strings{"a.start", "a/child.start", "b.start", "keeper.start", "a.step", "a.update",
                             "a.late"}));

  rt->LoadScene("Second");
  EXPECT_TRUE(rt->sceneLoadPending());
  Frames(1, 0.0);
  // The load happens at the end of the frame: old scene out (the survivor stays), new in.
  EXPECT_EQ(Take(), (Strings{"a.update", "a.late", "a.disable", "a/child.disable", "a.destroy",
                             "a/child.destroy", "b.disable", "b.destroy", "c.create", "c.enable"}));
  EXPECT_EQ(rt->activeScene().name, "Second");
  EXPECT_EQ(rt->activeScene().buildIndex, 1);
  ASSERT_NE(rt->FindObject("Keeper"), nullptr);
  Frames(1);
  EXPECT_EQ(Take(), (Strings{"c.start"}));

  rt->LoadScene(0);
  Frames(1);
  EXPECT_EQ(rt->activeScene().name, "First");
  // The copy of the survivor in the reloaded scene is a second, separate object.
  EXPECT_EQ(rt->FindAll<Recorder>().size(), 5u);
}

TEST_F(Lifecycle, DisabledAndInactiveComponents) {
  Object* o = rt->CreateObject("o");
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>();
  EXPECT_TRUE(Take().empty());  // creation waits until the object is active
  o->SetActive(true);
  EXPECT_EQ(Take(), (Strings{"r.create", "r.enable"}));
  r->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(Take(), (Strings{"r.disable"}));  // no start while disabled
  r->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Take(), (Strings{"r.enable", "r.start"}));

  Object* parent = rt->CreateObject("parent");
  o->transform().SetParent(&parent->transform());
  parent->SetActive(false);
  EXPECT_FALSE(o->activeInHierarchy());
  EXPECT_EQ(Take(), (Strings{"r.disable"}));
  EXPECT_EQ(rt->FindFirst<Recorder>(), nullptr);
  EXPECT_EQ(rt->FindFirst<Recorder>(true), r);

  rt->SetApplicationPaused(true);
  rt->SetApplicationPaused(false);
  EXPECT_EQ(Take(), (Strings{"r.pause", "r.resume"}));
}

// Destroys its own object during its first update.
class SelfDestroyer : public engine::Behaviour {
  RICO_COMPONENT(SelfDestroyer, engine::Behaviour)
 public:
  static inline bool seenAfterDestroy = false;
  void OnUpdate() override {
    engine::Destroy(&gameObject());
    // Still there for the rest of the frame, but marked.
    seenAfterDestroy = gameObject().IsAlive() && gameObject().IsDestroyed() &&
                       engine::Runtime::Current().FindObject("doomed") == nullptr;
  }
};
RICO_REGISTER(SelfDestroyer)

TEST_F(Lifecycle, DestructionAtEndOfFrameEmptiesReferences) {
  Object* o = rt->CreateObject("doomed");
  Object* child = rt->CreateObject("child", &o->transform());
  auto* r = child->AddComponent<Recorder>();
  o->AddComponent<SelfDestroyer>();
  Ref<Object> ro(o), rc(child);
  Ref<Recorder> rr(r);
  Take();
  Frames(1);
  EXPECT_TRUE(SelfDestroyer::seenAfterDestroy);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rr);
  EXPECT_EQ(Take(), (Strings{"r.start", "r.disable", "r.destroy"}));
  EXPECT_EQ(rt->FindObject("doomed"), nullptr);
  EXPECT_EQ(rt->FindFirst<Recorder>(true), nullptr);
}

// Hears that its object is about to go and moves its children out to the top.
class Evacuator : public engine::Behaviour {
  RICO_COMPONENT(Evacuator, engine::Behaviour)
 public:
  static inline int heard = 0;
  void OnRemoving() override {
    ++heard;
    while (transform().childCount() > 0) transform().GetChild(0)->SetParent(nullptr, true);
  }
  static void Describe(engine::TypeBuilder<Evacuator>&) {}
};
RICO_REGISTER(Evacuator)

TEST_F(Lifecycle, ARemovalIsAnnouncedToTheSubtreeBeforeAnythingOfItIsMarked) {
  enum class How { Now, Later, Immediately, SceneUnload };
  struct Case { const char* what; How how; bool saved; };
  const Case cases[] = {
      {"Destroy", How::Now, true},
      {"Destroy after a delay", How::Later, true},
      {"DestroyImmediate", How::Immediately, true},
      {"a scene unload: everything goes, unannounced", How::SceneUnload, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Evacuator::heard = 0;
    ASSERT_FALSE(rt->LoadSceneNow("Second").has_value());
    Object* top = rt->CreateObject("top");
    Object* platform = rt->CreateObject("platform", &top->transform());
    platform->AddComponent<Evacuator>();
    Object* rider = rt->CreateObject("rider", &platform->transform());
    rider->transform().SetPosition({2, 3, 0});
    Ref<Object> riderRef(rider), platformRef(platform);
    Frames(1);
    switch (c.how) {
      case How::Now: rt->Destroy(top); break;
      case How::Later: rt->Destroy(top, 0.1f); break;
      case How::Immediately: rt->DestroyImmediate(top); break;
      case How::SceneUnload: ASSERT_FALSE(rt->LoadSceneNow("First").has_value()); break;
    }
    Frames(12);
    EXPECT_FALSE(platformRef);
    EXPECT_EQ(static_cast<bool>(riderRef), c.saved);
    EXPECT_EQ(Evacuator::heard, c.saved ? 1 : 0);
    if (c.saved) {
      EXPECT_FALSE(riderRef->IsDestroyed());
      EXPECT_EQ(riderRef->transform().parent(), nullptr);
      EXPECT_EQ(riderRef->transform().position(), (engine::Vec3{2, 3, 0})) << "placement kept";
      EXPECT_EQ(rt->FindObject("rider"), riderRef.get());
    }
  }
}

TEST_F(Lifecycle, DestroyObjectAndComponentAfterADelay) {
  Object* o = rt->CreateObject("later");
  auto* r = o->AddComponent<Recorder>();
  Ref<Object> ref(o);
  Object* p = rt->CreateObject("part");
  Ref<Recorder> comp(p->AddComponent<Recorder>());
  rt->Destroy(o, 1.0f);
  rt->Destroy(comp.get(), 0.5f);
  Frames(29);
  EXPECT_TRUE(ref);
  EXPECT_TRUE(comp);
  Frames(2);  // 0.5 s game time has passed
  EXPECT_FALSE(comp);
  EXPECT_NE(p->GetComponent<Recorder>(), r);
  Frames(28);
  EXPECT_TRUE(ref);
  Frames(2);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, PersistentObjectsSurviveLoadsWithTheirSchedules) {
  ASSERT_FALSE(rt->LoadSceneNow("Second").has_value());
  Object* keep = rt->CreateObject("keep");
  Object* kid = rt->CreateObject("kid", &keep->transform());
  auto* r = keep->AddComponent<Recorder>();
  rt->DontDestroyOnLoad(kid);  // marks the whole tree from its root
  r->Invoke("Ping", 0.5f);
  Object* gone = rt->CreateObject("gone");
  auto* g = gone->AddComponent<Recorder>();
  g->Invoke("Ping", 0.5f);
  rt->LoadScene("First");
  Frames(1);
  EXPECT_TRUE(Ref<Object>(keep));
  EXPECT_EQ(rt->FindObject("kid"), kid);
  EXPECT_EQ(rt->FindObject("gone"), nullptr);
  Frames(40);
  EXPECT_EQ(r->pings, 1);
}

}  // namespace

namespace hooks {
// Types that reach the per-frame hooks in each way a class can: its own override, a
// private one, one inherited from a base with a table, one in a class derived without a
// table of its own; and a type with none, which is skipped.
class Quiet : public engine::Behaviour {
  RICO_COMPONENT(Quiet, engine::Behaviour)
 public:
  void OnStart() override { Events().push_back(label + ".start"); }
  std::string label;
};
class Updater : public engine::Behaviour {
  RICO_COMPONENT(Updater, engine::Behaviour)
 public:
  std::string label;
  void OnUpdate() override { Events().push_back(label + ".update"); }
};
class Hidden : public engine::Behaviour {
  RICO_COMPONENT(Hidden, engine::Behaviour)
 public:
  std::string label;

 private:
  void OnStep() override { Events().push_back(label + ".step"); }
  void OnLateUpdate() override { Events().push_back(label + ".late"); }
};
class Inheritor : public Updater {
  RICO_COMPONENT(Inheritor, Updater)
};
// No table: its Type() is Updater's, yet its own hook must run.
class Untabled : public Quiet {
 public:
  void OnLateUpdate() override { Events().push_back(label + ".late"); }
};
}  // namespace hooks

TEST_F(Lifecycle, PerFrameHooksReachEveryTypeThatOverridesThemInCreationOrder) {
  auto add = [&](auto* c, const char* label) { c->label = label; };
  add(rt->CreateObject("1")->AddComponent<hooks::Hidden>(), "hidden");
  add(rt->CreateObject("2")->AddComponent<hooks::Quiet>(), "quiet");
  add(rt->CreateObject("3")->AddComponent<hooks::Inheritor>(), "inheritor");
  add(rt->CreateObject("4")->AddComponent<hooks::Untabled>(), "untabled");
  add(rt->CreateObject("5")->AddComponent<hooks::Updater>(), "updater");
  Frames(1, 0.01);
  EXPECT_EQ(Take(), (Strings{"quiet.start", "untabled.start", "hidden.step", "inheritor.update", "updater.update",
                             "hidden.late", "untabled.late"}));
  // A new component joins the lists; a destroyed one leaves them at the end of the frame.
  rt->Destroy(rt->FindObject("3"));
  add(rt->CreateObject("6")->AddComponent<hooks::Updater>(), "late-comer");
  Frames(2, 0.0);
  EXPECT_EQ(Take(), (Strings{"inheritor.update", "updater.update", "late-comer.update", "hidden.late",
                             "untabled.late", "updater.update", "late-comer.update", "hidden.late",
                             "untabled.late"}));
}
