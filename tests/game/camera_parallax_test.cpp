// The parallax rig: the perspective cameras matched to the main camera, the play plane
// lining up in all three while deeper and nearer layers shift with parallax, the set-up
// operation, and the real rig template as a scene holds it.

#include "game/view/camera_parallax.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/project_settings.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/resources.hpp"
#include "game/view/camera2d_follow.hpp"
#include "support/test_runtime.hpp"

namespace {

using engine::Camera;
using engine::Vec3;
using game::CameraParallax;

class ParallaxTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    engine::Resources::ClearCache();  // the real assets, whatever ran before
  }
  Camera* MakeCamera(const char* name, engine::Transform* parent = nullptr) {
    engine::Object* o = rt->CreateObject(name, parent);
    return o->AddComponent<Camera>();
  }
  // The main camera with the far and near cameras below it, as the rig has them.
  CameraParallax* MakeRig(float z, float size) {
    main = MakeCamera("Main");
    main->transform().SetPosition({0, 0, z});
    main->orthographicSize = size;
    main->nearClipPlane = 0.7f;
    main->farClipPlane = 500;
    far = MakeCamera("Far", &main->transform());
    near = MakeCamera("Near", &main->transform());
    auto* p = rt->CreateObject("Rig")->AddComponent<CameraParallax>();
    p->mainCamera = main;
    p->farCamera = far;
    p->nearCamera = near;
    return p;
  }
  Camera* main = nullptr;
  Camera* far = nullptr;
  Camera* near = nullptr;
};

TEST_F(ParallaxTest, PerspectiveCamerasMatchTheMainCameraEveryFrame) {
  MakeRig(-10, 5);
  Frames(1);
  EXPECT_NEAR(far->fieldOfView, 53.1301f, 1e-3);
  EXPECT_NEAR(near->fieldOfView, 53.1301f, 1e-3);
  EXPECT_FLOAT_EQ(far->nearClipPlane, 10);
  EXPECT_FLOAT_EQ(far->farClipPlane, 500);
  EXPECT_FLOAT_EQ(near->nearClipPlane, 0.7f);
  EXPECT_FLOAT_EQ(near->farClipPlane, 10);

  // A zoom and a move away from the plane are picked up by the next frame.
  main->orthographicSize = 2.5f;
  main->transform().SetPosition({3, 1, -20});
  Frames(1);
  EXPECT_NEAR(far->fieldOfView, 2 * std::atan(2.5f / 20) * engine::kRad2Deg, 1e-3);
  EXPECT_FLOAT_EQ(far->nearClipPlane, 20);
  EXPECT_FLOAT_EQ(near->farClipPlane, 20);
}

TEST_F(ParallaxTest, AnUnsetCameraLeavesTheOthersAlone) {
  for (int missing = 0; missing < 3; ++missing) {
    CameraParallax* p = MakeRig(-10, 5);
    far->fieldOfView = near->fieldOfView = 60;
    (missing == 0 ? p->mainCamera : missing == 1 ? p->farCamera : p->nearCamera).reset();
    p->UpdateCameras();
    EXPECT_FLOAT_EQ(far->fieldOfView, 60) << "missing " << missing;
    EXPECT_FLOAT_EQ(near->fieldOfView, 60) << "missing " << missing;
    EXPECT_FLOAT_EQ(far->nearClipPlane, 0.3f) << "missing " << missing;
    p->InitCameras();  // sets up what is there without touching a missing one
  }
}

TEST_F(ParallaxTest, InitCamerasSetsTheRigUpToDrawFarThenMainThenNear) {
  CameraParallax* p = MakeRig(-10, 5);
  engine::Object* rigParent = rt->CreateObject("Turned");
  rigParent->transform().SetEulerAngles({0, 0, 30});
  main->transform().SetParent(&rigParent->transform(), true);
  for (Camera* c : {main, far, near}) {
    c->orthographic = c != main;  // every kind wrong
    c->clearFlags = engine::CameraClear::SolidColor;
    c->depth = 9;
  }
  far->transform().SetLocalPosition({1, 2, 3});
  far->transform().SetLocalScale({2, 2, 2});
  near->transform().SetLocalEulerAngles({0, 0, 45});

  p->InitCameras();
  EXPECT_FALSE(far->orthographic);
  EXPECT_EQ(far->clearFlags, engine::CameraClear::SolidColor);
  EXPECT_FLOAT_EQ(far->depth, -6);
  EXPECT_EQ(far->transparencySortMode, engine::CameraSortMode::Orthographic);
  EXPECT_TRUE(main->orthographic);
  EXPECT_EQ(main->clearFlags, engine::CameraClear::Nothing);
  EXPECT_FLOAT_EQ(main->depth, 0);
  EXPECT_FALSE(near->orthographic);
  EXPECT_EQ(near->clearFlags, engine::CameraClear::DepthOnly);
  EXPECT_FLOAT_EQ(near->depth, 3);
  EXPECT_EQ(near->transparencySortMode, engine::CameraSortMode::Orthographic);
  for (Camera* c : {far, near}) {
    EXPECT_EQ(c->transform().localPosition(), Vec3());
    EXPECT_EQ(c->transform().localScale(), Vec3(1, 1, 1));
    EXPECT_LT(engine::Quat::Angle(c->transform().rotation(), engine::Quat::Identity()), 1e-3f)
        << "no world rotation, under a turned main camera too";
  }
  std::vector<Camera*> order = Camera::allCameras();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], far);
  EXPECT_EQ(order[1], main);
  EXPECT_EQ(order[2], near);
}

class RigTemplateTest : public ParallaxTest {
 protected:
  // The real rig following a kinematic target that moves right and up, zooming.
  void MakeTemplateRig() {
    testing_support::LogCapture log;
    engine::Object* t = rt->CreateObject("Target");
    body = t->AddComponent<engine::PhysicsBody>();
    body->SetKinematic(true);
    engine::Object* rig = engine::Instantiate("CameraRig", {0, 0, 0}, engine::Quat::Identity());
    ASSERT_NE(rig, nullptr);
    parallax = rig->GetComponent<CameraParallax>();
    ASSERT_NE(parallax, nullptr);
    main = parallax->mainCamera.get();
    far = parallax->farCamera.get();
    near = parallax->nearCamera.get();
    ASSERT_TRUE(main && far && near);
    follow = main->gameObject().GetComponent<game::Camera2DFollow>();
    ASSERT_NE(follow, nullptr);
    follow->target = t;
    follow->targetBody = body;
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  }
  // Viewport points of a world point in the three cameras.
  static bool LinedUp(Camera* a, Camera* b, Vec3 p, float tol = 1e-4f) {
    Vec3 va = a->WorldToViewportPoint(p), vb = b->WorldToViewportPoint(p);
    return std::fabs(va.x - vb.x) < tol && std::fabs(va.y - vb.y) < tol;
  }
  CameraParallax* parallax = nullptr;
  game::Camera2DFollow* follow = nullptr;
  engine::PhysicsBody* body = nullptr;
};

TEST_F(RigTemplateTest, TemplateIsHeldAsInitCamerasLeavesIt) {
  MakeTemplateRig();
  struct Snap {
    bool ortho;
    engine::CameraClear clear;
    float depth;
    engine::CameraSortMode sort;
    Vec3 pos, scale;
  };
  auto snap = [](Camera* c) {
    return Snap{c->orthographic, c->clearFlags, c->depth, c->transparencySortMode,
                c->transform().localPosition(), c->transform().localScale()};
  };
  Snap before[3] = {snap(far), snap(main), snap(near)};
  parallax->InitCameras();
  Snap after[3] = {snap(far), snap(main), snap(near)};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(before[i].ortho, after[i].ortho) << i;
    EXPECT_EQ(before[i].clear, after[i].clear) << i;
    EXPECT_EQ(before[i].depth, after[i].depth) << i;
    EXPECT_EQ(before[i].pos, after[i].pos) << i;
    EXPECT_EQ(before[i].scale, after[i].scale) << i;
    if (i != 1) {
      EXPECT_EQ(before[i].sort, after[i].sort) << i;
    }
  }
  // The main camera sees the play plane and not the parallax layer; the perspective
  // cameras only that layer.
  int bg = engine::Layers::NameToLayer("Background");
  ASSERT_GE(bg, 0);
  EXPECT_FALSE(main->SeesLayer(bg));
  EXPECT_TRUE(main->SeesLayer(0));
  for (Camera* c : {far, near}) {
    EXPECT_TRUE(c->SeesLayer(bg));
    EXPECT_FALSE(c->SeesLayer(0));
  }
}

TEST_F(RigTemplateTest, PlayPlaneLinesUpWhileOtherDepthsShiftWithParallax) {
  MakeTemplateRig();
  follow->zoomOn = true;
  body->SetVelocity({4, 3});
  Frames(30);
  float sizeBefore = main->orthographicSize;
  const Vec3 plane[] = {{-3, 2, 0}, {4, -1, 0}, {10, 6, 0}};
  for (int round = 0; round < 3; ++round) {
    Frames(60);
    for (Vec3 p : plane) {
      EXPECT_TRUE(LinedUp(main, far, p)) << "round " << round << " at " << p.x << ", " << p.y;
      EXPECT_TRUE(LinedUp(main, near, p)) << "round " << round << " at " << p.x << ", " << p.y;
    }
  }
  // No level: the goal is the x speed, 4, under the rig's 5.2.
  EXPECT_LT(main->orthographicSize, sizeBefore - 0.5f) << "the view zoomed meanwhile";

  // With the view held, points straight ahead of the camera at three depths: as the
  // camera moves on they slide off centre, the deep one (40 units away) a quarter as
  // far as the play plane (10 away) and the close one (5 away) twice as far.
  follow->zoomOn = false;
  Frames(1);
  Vec3 c = main->transform().position();
  const Vec3 plain{c.x, c.y, 0}, deep{c.x, c.y, 30}, close{c.x, c.y, -5};
  Frames(30);
  auto offCentre = [](Camera* cam, Vec3 p) {
    Vec3 v = cam->WorldToViewportPoint(p);
    return std::hypot(v.x - 0.5f, v.y - 0.5f);
  };
  float planeShift = offCentre(main, plain);
  EXPECT_GT(planeShift, 0.05f);
  EXPECT_NEAR(offCentre(far, deep), planeShift / 4, 1e-3);
  EXPECT_NEAR(offCentre(near, close), planeShift * 2, 1e-3);
}

}  // namespace
