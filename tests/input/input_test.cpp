// The pointer and keys as a frame's code sees them: latched at the start of a frame.

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/reflect.hpp"
#include "engine/input/input.hpp"
#include "support/test_runtime.hpp"

using namespace engine;

namespace {

// Records what the pointer looked like in each frame's update.
class PointerProbe : public Behaviour {
  RICO_COMPONENT(PointerProbe, Behaviour)
 public:
  struct Seen {
    bool down, up, held;
    Vec2 pos;
  };
  // One entry per update, so the index is the number of frames since the list was last cleared.
  std::vector<Seen> frames;
  void OnUpdate() override {
    frames.push_back({Input::GetPointerDown(), Input::GetPointerUp(), Input::GetPointer(), Input::pointerPosition()});
  }
};

class InputTest : public testing_support::RuntimeTest {
 protected:
  PointerProbe* probe = nullptr;
  void SetUp() override {
    RuntimeTest::SetUp();
    probe = rt->CreateObject("Probe")->AddComponent<PointerProbe>();
    // This frame gets the probe going; its record is then dropped, so entry 0 is the first frame a
    // test runs itself.
    Frames(1);
    probe->frames.clear();
  }
};

TEST_F(InputTest, PressHoldReleaseAreSeenInTheFramesTheyHappen) {
  Input::InjectPointer({100, 50}, true);
  EXPECT_FALSE(Input::GetPointerDown()) << "injection waits for the next frame";
  Frames(1);
  // A move carries no button state, so the press goes on and only the position changes.
  Input::InjectPointerMove({120, 60});
  Frames(1);
  Input::InjectPointer({130, 70}, false);
  // The second frame shows that the release is reported once and not repeated.
  Frames(2);
  ASSERT_EQ(probe->frames.size(), 4u);
  const auto& f = probe->frames;
  EXPECT_TRUE(f[0].down && f[0].held && !f[0].up);
  EXPECT_EQ(f[0].pos, Vec2(100, 50));
  EXPECT_TRUE(!f[1].down && f[1].held && !f[1].up);
  EXPECT_EQ(f[1].pos, Vec2(120, 60));
  EXPECT_TRUE(!f[2].down && !f[2].held && f[2].up);
  EXPECT_EQ(f[2].pos, Vec2(130, 70));
  EXPECT_TRUE(!f[3].down && !f[3].held && !f[3].up);
  EXPECT_EQ(f[3].pos, Vec2(130, 70)) << "the pointer stays where it was let go";
}

TEST_F(InputTest, AQuickTapBetweenTwoFramesShowsDownAndUpInOne) {
  Input::InjectPointer({10, 10}, true);
  Input::InjectPointer({10, 10}, false);
  Frames(2);
  // Both edges are kept although the button is already up when the frame starts, so held is false
  // while down and up are true.
  EXPECT_TRUE(probe->frames[0].down && probe->frames[0].up && !probe->frames[0].held);
  EXPECT_FALSE(probe->frames[1].down || probe->frames[1].up);
}

TEST_F(InputTest, RepeatedDownWithoutUpIsOnePress) {
  Input::InjectPointer({10, 10}, true);
  Frames(1);
  // A second press with no release between them moves the pointer but must not raise a new down
  // edge.
  Input::InjectPointer({12, 10}, true);
  Frames(1);
  EXPECT_TRUE(probe->frames[0].down);
  EXPECT_FALSE(probe->frames[1].down);
  EXPECT_TRUE(probe->frames[1].held);
}

TEST_F(InputTest, KeysLatchLikeThePointer) {
  Input::InjectKey(Key::Escape, true);
  Frames(1);
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKey(Key::Escape));
  EXPECT_FALSE(Input::GetKey(Key::Space));
  // The down edge lasts one frame, while the held state stays until a release is injected.
  Frames(1);
  EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKey(Key::Escape));
  Input::InjectKey(Key::Escape, false);
  Frames(1);
  EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
  EXPECT_FALSE(Input::GetKey(Key::Escape));
}

TEST_F(InputTest, KeyNamesAndBadKeys) {
  EXPECT_EQ(KeyFromName("F11"), Key::F11);
  EXPECT_EQ(KeyFromName("R"), Key::R);
  EXPECT_STREQ(KeyName(Key::Num3), "Num3");
  // An unknown name gives a defined value rather than failing.
  EXPECT_EQ(KeyFromName("NoSuchKey"), Key::Unknown);
  testing_support::LogCapture log;
  // A value outside the key range is dropped with one log line, and must not show up as the
  // unknown key being held.
  Input::InjectKey(static_cast<Key>(9999), true);
  Frames(1);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_FALSE(Input::GetKey(Key::Unknown));
}

TEST_F(InputTest, ScreenSizeDefaultsToTheReferenceAndRejectsNonsense) {
  EXPECT_EQ(Input::screenWidth(), 1280);
  EXPECT_EQ(Input::screenHeight(), 720);
  testing_support::LogCapture log;
  // A zero width is refused with a log message, and the width in use stays at 1280.
  Input::SetScreenSize(0, 500);
  EXPECT_EQ(Input::screenWidth(), 1280);
  EXPECT_TRUE(log.Contains("screen size"));
  Input::SetScreenSize(800, 600);
  EXPECT_EQ(Input::screenHeight(), 600);
}

}  // namespace

namespace {

// The window's focus as a frame sees it: lost and gained for one frame each, the state
// between; a key held when the focus goes is let go (its release never reaches us).
TEST_F(InputTest, FocusChangesLatchAndLetHeldKeysGo) {
  EXPECT_TRUE(Input::hasFocus());
  Input::InjectKey(Key::Space, true);
  Frames(1);
  ASSERT_TRUE(Input::GetKey(Key::Space));
  // No key release is injected, so the key-up seen below comes from the loss of focus alone.
  Input::InjectFocus(false);
  Frames(1);
  EXPECT_FALSE(Input::hasFocus());
  EXPECT_TRUE(Input::GetFocusLost());
  EXPECT_FALSE(Input::GetFocusGained());
  EXPECT_FALSE(Input::GetKey(Key::Space));
  EXPECT_TRUE(Input::GetKeyUp(Key::Space));
  // The lost edge is gone after one frame, but the state stays unfocused until focus is injected
  // again.
  Frames(1);
  EXPECT_FALSE(Input::GetFocusLost());
  EXPECT_FALSE(Input::hasFocus());
  // A second "lost" while already without focus is no new loss.
  Input::InjectFocus(false);
  // Edges come from a change of state, not from the number of injected events.
  Frames(1);
  EXPECT_FALSE(Input::GetFocusLost());
  Input::InjectFocus(true);
  Frames(1);
  EXPECT_TRUE(Input::hasFocus());
  EXPECT_TRUE(Input::GetFocusGained());
  // The gained edge also lasts a single frame.
  Frames(1);
  EXPECT_FALSE(Input::GetFocusGained());
}

TEST_F(InputTest, WheelTurnsAddUpForOneFrameOnly) {
  EXPECT_EQ(Input::scrollDelta(), 0);
  Input::InjectScroll(1);
  // Turns injected before the same frame are summed, here 1 + 2.5 = 3.5.
  Input::InjectScroll(2.5f);
  EXPECT_EQ(Input::scrollDelta(), 0) << "injection waits for the next frame";
  Frames(1);
  EXPECT_FLOAT_EQ(Input::scrollDelta(), 3.5f);
  // With no new turn the sum starts again from zero instead of carrying over.
  Frames(1);
  EXPECT_EQ(Input::scrollDelta(), 0);
  Input::InjectScroll(-1);
  // Added to the sum, a NaN would turn the whole frame's scroll into NaN, so it has to be left out
  // and the -1 kept.
  Input::InjectScroll(std::numeric_limits<float>::quiet_NaN());
  Frames(1);
  EXPECT_FLOAT_EQ(Input::scrollDelta(), -1) << "a NaN turn is dropped";
}

}  // namespace
