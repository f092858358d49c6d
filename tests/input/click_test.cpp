/*
 * Checks how pointer presses and releases turn into messages on scene objects. World points are
 * projected to the screen through a camera, injected as pointer input, and picked up when the next
 * frame runs; a component on each box lists the messages it got, in order. The tests cover which
 * box is hit, when a press and release make a click, and what happens when objects are disabled,
 * removed or created along the way. Boxes need a frame after creation before they are tapped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/input/click_system.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/camera.hpp"
#include "support/test_runtime.hpp"

using engine::Object;
using engine::Vec2;
using engine::Vec3;

namespace clicktest {

// Writes down what reached it.
class Clicky : public engine::Behaviour, public engine::PointerTarget {
  RICO_COMPONENT(Clicky, engine::Behaviour)
 public:
  // Kept in order of arrival and never cleared here, so a test that taps twice clears it itself or
  // expects the sum.
  std::vector<std::string> got;
  void OnPointerDown() override { got.push_back("down"); }
  void OnPointerUp() override { got.push_back("up"); }
  void OnPointerClick() override { got.push_back("click"); }
};
RICO_REGISTER(Clicky)

// Makes a clickable box in the middle of a frame, as a spawner would.
class BoxMaker : public engine::Behaviour {
  RICO_COMPONENT(BoxMaker, engine::Behaviour)
 public:
  void OnStart() override {
    // No position is set, so the box is expected at the origin, where the test taps.
    Object* o = engine::CreateObject("Made");
    o->AddComponent<engine::BoxShape>();
    o->AddComponent<Clicky>();
  }
};
RICO_REGISTER(BoxMaker)

}  // namespace clicktest

namespace {

using clicktest::Clicky;
using Got = std::vector<std::string>;

class ClickTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    camObj = rt->CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    // The camera sits at negative z in front of the boxes, so a smaller z is nearer to it.
    camObj->transform().SetPosition({0, 0, -10});
    cam = camObj->AddComponent<engine::Camera>();
  }
  Clicky* MakeBox(const std::string& name, Vec3 at, Vec2 size = {1, 1}) {
    Object* o = rt->CreateObject(name);
    o->transform().SetPosition(at);
    o->AddComponent<engine::BoxShape>()->SetSize(size);
    return o->AddComponent<Clicky>();
  }
  // Needs the live camera, so a point wanted after the camera is destroyed must be worked out
  // beforehand.
  Vec2 ScreenOf(Vec3 world) { return cam->WorldToScreenPoint(world).xy(); }
  // A press at one place and a release at another, a frame apart.
  void Tap(Vec3 downAt, Vec3 upAt) {
    engine::Input::InjectPointer(ScreenOf(downAt), true);
    // Without a frame here the press and the release would both land in the same frame.
    Frames(1);
    engine::Input::InjectPointer(ScreenOf(upAt), false);
    Frames(1);
  }
  Object* camObj = nullptr;
  engine::Camera* cam = nullptr;
};

TEST_F(ClickTest, PressAndReleaseOnTheSameShapeIsAClick) {
  Clicky* box = MakeBox("Box", {2, 1, 0});
  Clicky* other = MakeBox("Other", {-3, 0, 0});
  Frames(1);

  // The box spans x 1.5 to 2.5 and y 0.5 to 1.5, so both points lie on it although the pointer
  // moved in between.
  Tap({2.2f, 1.1f, 0}, {1.8f, 0.7f, 0});
  EXPECT_EQ(box->got, (Got{"down", "up", "click"}));
  EXPECT_TRUE(other->got.empty());

  // Dragged off before letting go: released, not clicked. Wherever it ends.
  box->got.clear();
  // The release lands on the other box, yet the pressed box gets the up message and the other gets
  // nothing.
  Tap({2, 1, 0}, {-3, 0, 0});
  EXPECT_EQ(box->got, (Got{"down", "up"}));
  EXPECT_TRUE(other->got.empty());

  // Pressed beside it and released on it: nothing for either.
  box->got.clear();
  Tap({0, 3, 0}, {2, 1, 0});
  EXPECT_TRUE(box->got.empty());

  // A tap inside one frame counts too.
  engine::Input::InjectPointer(ScreenOf({2, 1, 0}), true);
  engine::Input::InjectPointer(ScreenOf({2, 1, 0}), false);
  Frames(2);
  EXPECT_EQ(box->got, (Got{"down", "up", "click"}));
}

TEST_F(ClickTest, TheShapeNearestTheCameraIsHitAndSomeAreNever) {
  // This box reaches 1.5 units from the centre and the front one only 0.5, so a tap at 1.2, 1.2
  // can hit only this one.
  Clicky* back = MakeBox("Back", {0, 0, 1}, {3, 3});
  Clicky* front = MakeBox("Front", {0, 0, -1});
  Clicky* ignored = MakeBox("Ignored", {3, 0, -2});
  MakeBox("Behind", {3, 0, 0});  // under the ignored one
  ignored->gameObject().SetLayer(2);  // "Ignore Raycast"
  Frames(1);

  Tap({0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(front->got, (Got{"down", "up", "click"}));
  EXPECT_TRUE(back->got.empty());
  Tap({1.2f, 1.2f, 0}, {1.2f, 1.2f, 0});  // only the big one there
  EXPECT_EQ(back->got, (Got{"down", "up", "click"}));
  // The ignored box is nearer but does not block the tap, which goes on to the box behind it.
  Tap({3, 0, 0}, {3, 0, 0});
  EXPECT_TRUE(ignored->got.empty());
  EXPECT_EQ(rt->FindObject("Behind")->GetComponent<Clicky>()->got, (Got{"down", "up", "click"}));

  // Layers the camera does not draw are not clickable either.
  cam->cullingMask = ~(1u << 0);
  Tap({0, 0, 0}, {0, 0, 0});
  // Still the three messages of the first tap, since the list was not cleared.
  EXPECT_EQ(front->got.size(), 3u);
}

TEST_F(ClickTest, DisabledBehavioursHearInactiveObjectsDoNot) {
  Clicky* box = MakeBox("Box", {0, 0, 0});
  // Disabling the component does not stop pointer messages; deactivating its object, further down,
  // does.
  box->SetEnabled(false);
  Frames(1);
  Tap({0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(box->got, (Got{"down", "up", "click"}));

  box->got.clear();
  box->gameObject().SetActive(false);
  Tap({0, 0, 0}, {0, 0, 0});
  EXPECT_TRUE(box->got.empty());

  // Removed between press and release: nothing is left to tell, nothing breaks.
  box->gameObject().SetActive(true);
  engine::Input::InjectPointer(ScreenOf({0, 0, 0}), true);
  Frames(1);
  // From here on the box pointer must not be used; the release is only expected to pass quietly.
  rt->Destroy(&box->gameObject());
  engine::Input::InjectPointer(ScreenOf({0, 0, 0}), false);
  Frames(2);
}

TEST_F(ClickTest, PerspectiveCamerasFindThePlayPlane) {
  cam->orthographic = false;
  cam->fieldOfView = 60;
  Clicky* box = MakeBox("Box", {4, -2, 0});
  Frames(1);
  // The round trip from world to screen and back must return the same point on the plane z = 0,
  // within a thousandth.
  auto plane = engine::ClickSystem::ScreenToPlane(*cam, ScreenOf({4, -2, 0}));
  ASSERT_TRUE(plane);
  EXPECT_NEAR(plane->x, 4, 1e-3);
  EXPECT_NEAR(plane->y, -2, 1e-3);
  Tap({4, -2, 0}, {4, -2, 0});
  EXPECT_EQ(box->got, (Got{"down", "up", "click"}));
}

TEST_F(ClickTest, TargetsMadeDuringAFrameHearToo) {
  rt->CreateObject("Maker")->AddComponent<clicktest::BoxMaker>();
  // The maker creates its box while these frames run, so the box must exist and be clickable by
  // the time of the tap.
  Frames(2);
  Tap({0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(rt->FindObject("Made")->GetComponent<Clicky>()->got, (Got{"down", "up", "click"}));
}

TEST_F(ClickTest, NoCameraNoClicks) {
  Clicky* box = MakeBox("Box", {0, 0, 0});
  // Taken first, because the projection uses the camera destroyed on the next line.
  Vec2 at = ScreenOf({0, 0, 0});
  rt->DestroyImmediate(camObj);
  Frames(1);
  engine::Input::InjectPointer(at, true);
  engine::Input::InjectPointer(at, false);
  Frames(1);
  EXPECT_TRUE(box->got.empty());
}

}  // namespace
