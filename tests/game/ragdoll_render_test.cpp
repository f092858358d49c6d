// What a player sees of the figures: an enemy and a bystander standing on a floor,
// drawn offscreen at a phone's landscape size, and the moment after a head shot.

#include <cstdio>

#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_device.hpp"
#include "ragdoll_fixture.hpp"
#include "support/offscreen_view.hpp"

namespace figures_test {
namespace {

using engine::Color;
using game::BodyTypes;
using game::Ragdoll;

// Each test poses the main camera, calls Shoot, then reads single pixels with At. Both depend on
// the same image and camera, so moving the camera after Shoot makes At sample the wrong places
// until the next Shoot.
class FigureRenderTest : public FigureTest, protected testing_support::OffscreenView {
 protected:
  static constexpr int kW = 844, kH = 390;  // a phone held sideways, in points

  // Opened after the base fixture and closed before it in TearDown. If the view fails to open, the
  // fatal failure keeps the test body from running.
  void SetUp() override {
    FigureTest::SetUp();
    ASSERT_TRUE(OpenView(kW, kH));
  }
  void TearDown() override {
    CloseView();
    FigureTest::TearDown();
  }
  std::string Shoot(const std::string& name) {
    EXPECT_TRUE(device->RenderToImage(*rt, kW, kH, image));
    return SavePicture(name);
  }
  // Projects the world point through the camera as it stands now and drops the fraction: a screen
  // point of (421.9, 195.2) reads pixel (421, 195) of the last picture.
  Color At(engine::Vec3 world) const {
    engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint(world);
    return image.At(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  // Compares red, green and blue within 0.06, about 15 steps of 255, and leaves alpha out.
  static void ExpectShade(Color got, Color want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 0.06f) << what;
    EXPECT_NEAR(got.g, want.g, 0.06f) << what;
    EXPECT_NEAR(got.b, want.b, 0.06f) << what;
  }
  engine::Vec3 PartAt(Ragdoll* r, BodyTypes t) { return Part(r, t)->transform().position(); }

};

TEST_F(FigureRenderTest, AnEnemyAndABystanderReadAsStickFigures) {
  StartLevel("standoff");
  RunFor(1);
  auto* enemy = rt->FindObject("Enemy")->GetComponent<Ragdoll>();
  auto* npc = rt->FindObject("Bystander")->GetComponent<Ragdoll>();
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);

  // As in a level: the main camera's usual size.
  cam->orthographicSize = 5.2f;
  cam->transform().SetPosition({0, 3, -10});
  Shoot("figures_standing_level_size.png");
  ExpectShade(At(PartAt(enemy, BodyTypes::Torso)), enemy->bodyColor, "enemy torso");
  ExpectShade(At(PartAt(npc, BodyTypes::Torso)), npc->bodyColor, "bystander torso");

  // Close up: far-side limbs lighter, the enemy's red band, sky between the legs.
  cam->orthographicSize = 1.6f;
  cam->transform().SetPosition({0, 1.1f, -10});
  Shoot("figures_standing.png");
  for (Ragdoll* r : {enemy, npc}) {
    const std::string who = r == enemy ? "enemy " : "bystander ";
    const Color c = r->bodyColor;
    ExpectShade(At(PartAt(r, BodyTypes::RightShin)), c, who + "near shin");
    // A lightening of 0.15 is well over the 0.06 tolerance, so a far shin drawn in the plain body
    // colour fails here.
    ExpectShade(At(PartAt(r, BodyTypes::LeftShin)), Color{c.r + 0.15f, c.g + 0.15f, c.b + 0.15f},
                who + "far shin");
    ExpectShade(At(PartAt(r, BodyTypes::Head)), c, who + "head");
    const engine::Vec3 crotch =
        (PartAt(r, BodyTypes::LeftShin) + PartAt(r, BodyTypes::RightShin)) * 0.5f;
    ExpectShade(At(crotch), Color{0.56f, 0.8f, 0.95f}, who + "sky between the shins");
  }
  const engine::Vec3 band = PartAt(enemy, BodyTypes::Head) + engine::Vec3{0, 0.1f, 0};
  ExpectShade(At(band), Color{0.9f, 0.22f, 0.27f}, "bandana");
  ExpectShade(At(PartAt(npc, BodyTypes::Head) + engine::Vec3{0, 0.1f, 0}), npc->bodyColor,
              "no bandana on the bystander");
}

TEST_F(FigureRenderTest, AHeadShotThrowsTheHeadAndSpraysBlood) {
  StartLevel("standoff");
  RunFor(0.5);
  auto* enemy = rt->FindObject("Enemy")->GetComponent<Ragdoll>();
  // Copied before the shot: it sets the height the shot starts at and is the mark the flying head
  // must rise above.
  const engine::Vec3 aim = enemy->stickHead->transform().position();
  engine::Object* shot = Shot({aim.x - 2.5f, aim.y}, {18, 0});
  // Stops at the frame in which the enemy dies; the limit of 60 frames turns a miss into a failed
  // assertion instead of an endless loop.
  for (int i = 0; i < 60 && enemy->IsAlive(); ++i) Frames(1);
  ASSERT_FALSE(enemy->IsAlive());
  rt->Destroy(shot);
  RunFor(0.25);  // half as much game time: slow motion
  Shoot("figures_headshot.png");
  int red = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Color p = image.At(x, y);
      // A true comparison adds 1. The bandana's 0.22 green is over the 0.2 limit, so its plain
      // colour is not taken for blood.
      red += p.r > 0.55f && p.g < 0.2f && p.b < 0.2f;
    }
  EXPECT_GT(red, 30) << "blood drops on screen";
  EXPECT_GT(enemy->stickHead->transform().position().y, aim.y) << "the head flies up";
}

}  // namespace
}  // namespace figures_test
