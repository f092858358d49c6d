// What a player sees: scenes drawn offscreen, known pixels checked.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/line_drawer.hpp"
#include "engine/render/mesh_drawer.hpp"
#include "engine/particles/particle_effect.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "engine/render/trail_drawer.hpp"
#include "render/offscreen_fixture.hpp"

using namespace engine;
using testing_support::LogCapture;

namespace {

const Color kFarBackground{0x20 / 255.f, 0x30 / 255.f, 0x40 / 255.f};
const std::string kHalf = std::string(RICOSHOT_TEST_DATA_DIR) + "/render/half.svg";  // red left, blue right
const Color kRed{1, 0, 0}, kBlue{0, 0, 1};

class RenderTest : public testing_support::OffscreenTest {
 protected:
  Camera* MakeCamera(Color background = {0, 0, 0}) {
    Object* o = rt->CreateObject("Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition({0, 0, -10});
    auto* c = o->AddComponent<Camera>();
    c->backgroundColor = background;
    return c;
  }
  SpriteDrawer* MakeSprite(const std::string& name, Vec3 pos, Vec2 size, Color color = Color::White(),
                           const std::string& sprite = "") {
    Object* o = rt->CreateObject(name);
    o->transform().SetPosition(pos);
    auto* s = o->AddComponent<SpriteDrawer>();
    s->size = size;
    s->color = color;
    s->sprite = sprite;
    return s;
  }
  // One still, long-lived particle on o, drawn at the object's place.
  ParticleEffect* EmitStillDot(Object* o, Color color, std::optional<float> size = std::nullopt) {
    auto* fx = o->AddComponent<ParticleEffect>();
    fx->playOnAwake = false;
    fx->startSpeed = 0;
    fx->startLifetime = 10;
    if (size) fx->startSize = *size;
    fx->startColor = color;
    return fx;
  }
};

TEST_F(RenderTest, SceneFileShowsEveryKindOfDrawingInOrder) {
  ASSERT_FALSE(rt->LoadSceneNow(std::string(RICOSHOT_TEST_DATA_DIR) + "/render/scene.json"));
  Frames(1);
  Render();
  Save("render_scene.png");

  // Two cameras: the far one clears and draws only its layer; the main one keeps it.
  EXPECT_COLOR(AtWorld(0, 4.5f), kFarBackground);
  EXPECT_COLOR(AtWorld(7.5f, 4.2f), Color(0, 1, 1));
  EXPECT_COLOR(AtWorld(0, -1), kFarBackground) << "a layer outside the mask is not drawn";

  EXPECT_COLOR(AtWorld(-6, 1), kRed);
  // Inside the crate's inner panel (the SVG's #d99d52), off its diagonal plank.
  EXPECT_COLOR(AtWorld(-2.4f, 2.4f), Color(0xd9 / 255.f, 0x9d / 255.f, 0x52 / 255.f));

  // Sorting order beats file order; with equal order the nearer one is drawn last.
  EXPECT_COLOR(AtWorld(2.5f, 2.5f), Color(0, 1, 0));
  EXPECT_COLOR(AtWorld(3.8f, 3.8f), Color(1, 1, 0));
  EXPECT_COLOR(AtWorld(6.2f, 2.2f), Color(1, 0, 1));
  EXPECT_COLOR(AtWorld(7.2f, 3.2f), kBlue);

  EXPECT_COLOR(AtWorld(-5.5f, -1), Color::White());
  EXPECT_COLOR(AtWorld(-5.5f, -1.35f), kFarBackground) << "the line is 0.4 wide";
  Color start = AtWorld(-7.8f, -2.48f), end = AtWorld(-3.3f, -2.47f);
  EXPECT_GT(start.r, 0.8f);
  EXPECT_GT(end.b, 0.8f);
  EXPECT_LT(end.r, 0.3f);

  EXPECT_COLOR(AtWorld(-0.6f, -3.6f), Color(0, 1, 128 / 255.f));
  EXPECT_COLOR(AtWorld(0.2f, -2.2f), kFarBackground) << "beyond the triangle's long side";

  // The glyph H on a line 2 units (72 px) high: its stems are white, the space between
  // them is not.
  Vec3 h = Camera::main()->WorldToScreenPoint({5, -2, 0});
  int white = CountNear(static_cast<int>(h.x) - 36, static_cast<int>(h.y) - 36, static_cast<int>(h.x) + 36,
                        static_cast<int>(h.y) + 36, Color::White(), 0.15f);
  EXPECT_GT(white, 250);
  EXPECT_LT(white, 2500);
  EXPECT_COLOR(AtWorld(5, -1.4f), kFarBackground) << "between the stems, above the bar";

  // The UI draws over the world: the orange panel covers a white sprite.
  EXPECT_COLOR(AtWorld(8, -4.5f), Color(1, 0x80 / 255.f, 0));
  EXPECT_COLOR(image.At(kW - 5, 5), Color(1, 0x80 / 255.f, 0));
  EXPECT_COLOR(image.At(kW - 105, 5), kFarBackground) << "the panel is 200 reference units = 100 px wide";
  // Cyrillic caption at the top left, 60 units = 30 px high.
  EXPECT_GT(CountNear(10, kH - 60, 210, kH - 10, Color::White(), 0.15f), 300);
}

TEST_F(RenderTest, MirroredTransformsFlipTheSprite) {
  MakeCamera();
  MakeSprite("Plain", {-4, 0, 0}, {4, 4}, Color::White(), kHalf);
  SpriteDrawer* mirrored = MakeSprite("Mirrored", {4, 0, 0}, {4, 4}, Color::White(), kHalf);
  mirrored->transform().SetLocalScale({-1, 1, 1});
  SpriteDrawer* turned = MakeSprite("Turned", {0, 3.5f, 0}, {2, 2}, Color::White(), kHalf);
  turned->transform().SetEulerAngles({0, 180, 0});
  Frames(1);
  Render();
  Save("render_mirrored.png");
  EXPECT_COLOR(AtWorld(-5, 0), kRed);
  EXPECT_COLOR(AtWorld(-3, 0), kBlue);
  EXPECT_COLOR(AtWorld(3, 0), kBlue);
  EXPECT_COLOR(AtWorld(5, 0), kRed);
  EXPECT_COLOR(AtWorld(-0.5f, 3.5f), kBlue);
  EXPECT_COLOR(AtWorld(0.5f, 3.5f), kRed);
}

TEST_F(RenderTest, ScrollSpeedMovesTheTextureAndTileRepeatsIt) {
  MakeCamera();
  SpriteDrawer* s = MakeSprite("Scrolling", {0, 2, 0}, {4, 2}, Color::White(), kHalf);
  s->GetMaterial().SetVector("_ScrollSpeed", {0.5f, 0, 0, 0});
  auto* line = rt->CreateObject("Tiled")->AddComponent<LineDrawer>();
  line->texture = kHalf;
  line->textureMode = LineTextureMode::Tile;
  line->SetWidth(1, 1);
  line->SetPositions({{-8, -3, 0}, {-4, -3, 0}});
  Frames(60);  // one second of game time: the texture has moved half its width
  Render();
  Save("render_scroll.png");
  EXPECT_COLOR(AtWorld(-1.5f, 2), kBlue);
  EXPECT_COLOR(AtWorld(1.5f, 2), kRed);
  // Tile mode: one repeat per world unit along the line.
  EXPECT_COLOR(AtWorld(-7.75f, -3), kRed);
  EXPECT_COLOR(AtWorld(-7.25f, -3), kBlue);
  EXPECT_COLOR(AtWorld(-5.75f, -3), kRed);
  EXPECT_COLOR(AtWorld(-4.25f, -3), kBlue);
}

TEST_F(RenderTest, PerspectiveShrinksWithDistanceAndClipsToItsRange) {
  Camera* cam = MakeCamera();
  cam->orthographic = false;
  cam->fieldOfView = 53.130102f;  // sees 10 units high at distance 10, like size 5
  cam->farClipPlane = 25;
  MakeSprite("Near", {-4, 0, 0}, {2, 2}, kRed);
  MakeSprite("Far", {4, 0, 10}, {2, 2}, kBlue);
  MakeSprite("Behind the near plane", {0, -3, -9.9f}, {1, 1}, Color::White());
  MakeSprite("Past the far plane", {0, 3, 20}, {8, 8}, Color::White());
  Frames(1);
  Render();
  Save("render_perspective.png");
  auto widthOf = [&](Color c, int row) {
    int n = 0;
    for (int x = 0; x < kW; ++x) n += Near(image.At(x, row), c);
    return n;
  };
  EXPECT_NEAR(widthOf(kRed, kH / 2), 72, 2);   // 2 units at 36 px per unit
  EXPECT_NEAR(widthOf(kBlue, kH / 2), 36, 2);  // twice as far: half as wide
  EXPECT_EQ(CountNear(0, 0, kW, kH, Color::White()), 0);
}

TEST_F(RenderTest, ParticlesSortWithSprites) {
  MakeCamera();
  MakeSprite("Backdrop", {0, 0, 0}, {6, 6}, kBlue)->sortingOrder = 0;
  MakeSprite("Cover", {3, 0, 0}, {2, 2}, Color::White())->sortingOrder = 2;
  Object* o = rt->CreateObject("Sparks");
  o->transform().SetPosition({2, 0, 0});
  ParticleEffect* fx = EmitStillDot(o, kRed, 3);
  fx->sortingOrder = 1;
  fx->Emit(1);
  Frames(1);
  Render();
  Save("render_particles.png");
  EXPECT_COLOR(AtWorld(1.9f, 0), kRed) << "the dot's middle, over the backdrop";
  Color rim = AtWorld(1.0f, 0);
  EXPECT_TRUE(rim.r > 0.2f && rim.b > 0.2f) << "its rim fades into the backdrop: " << testing_support::Rgb(rim);
  EXPECT_COLOR(AtWorld(2.5f, 0), Color::White()) << "under the higher sorting order";
  EXPECT_COLOR(AtWorld(-2.5f, 0), kBlue);
}

TEST_F(RenderTest, ParticlesShowWhileTheirObjectIsActiveAndGoWithIt) {
  MakeCamera();
  Object* holder = rt->CreateObject("Holder");
  Object* o = rt->CreateObject("Sparks", &holder->transform());
  EmitStillDot(o, kRed, 3)->Emit(1);
  Frames(1);
  Render();
  EXPECT_COLOR(AtWorld(0, 0), kRed);
  holder->SetActive(false);
  Render();
  EXPECT_COLOR(AtWorld(0, 0), Color(0, 0, 0)) << "under a switched-off parent";
  holder->SetActive(true);
  Render();
  EXPECT_COLOR(AtWorld(0, 0), kRed);
  // Made after the first frame, destroyed: drawn, then gone (the list forgets it).
  Object* late = rt->CreateObject("Late");
  late->transform().SetPosition({4, 0, 0});
  EmitStillDot(late, kBlue)->Emit(1);
  Frames(1);
  Render();
  EXPECT_COLOR(AtWorld(4, 0), kBlue);
  rt->Destroy(late);
  rt->Destroy(holder);
  Frames(1);
  Render();
  EXPECT_COLOR(AtWorld(0, 0), Color(0, 0, 0));
  EXPECT_COLOR(AtWorld(4, 0), Color(0, 0, 0));
}

TEST_F(RenderTest, BadArtIsReportedOnceAndSkipped) {
  LogCapture log;
  MakeCamera({0, 0, 0});
  MakeSprite("Missing", {0, 0, 0}, {2, 2}, Color::White(), "art/no_such_picture.svg");
  auto* mesh = rt->CreateObject("Broken mesh")->AddComponent<MeshDrawer>();
  mesh->mesh.vertices = {{2, 0, 0}, {4, 0, 0}, {2, 2, 0}};
  mesh->mesh.triangles = {0, 2, 1, 0, 2, 7};  // the second triangle names no vertex
  Frames(1);
  Render();
  Render();
  int pictureLines = 0, meshLines = 0;
  for (auto& l : log.lines) {
    pictureLines += l.find("no_such_picture") != std::string::npos;
    meshLines += l.find("Broken mesh") != std::string::npos;
  }
  EXPECT_EQ(pictureLines, 1);
  EXPECT_EQ(meshLines, 1);
  EXPECT_COLOR(AtWorld(0, 0), Color(0, 0, 0));
  EXPECT_COLOR(AtWorld(2.5f, 0.5f), Color::White()) << "the valid triangle is still drawn";
}

TEST_F(RenderTest, RepeatingMeshTextureIsDrawnWholeWhateverItsCoordinates) {
  // Terrain textures repeat every few units, so a piece's coordinates land anywhere
  // between the tiles; each tile's share must reach the device inside 0..1.
  LogCapture log;
  MakeCamera({0, 0, 0});
  Object* o = rt->CreateObject("Hill");
  o->transform().SetPosition({-3, -3, 0});
  auto* mesh = o->AddComponent<MeshDrawer>();
  mesh->texture = kHalf;
  const std::vector<Vec2> pts = {{-13, -4}, {-13, 0}, {-5, 0}, {-3.5f, 0.5f}, {-2, 1.5f}, {-0.8f, 2.1f},
                                 {0.8f, 2.1f}, {2, 1.5f}, {3.5f, 0.5f}, {5, 0}, {13, 0}, {13, -4}};
  for (Vec2 p : pts) {
    mesh->mesh.vertices.push_back({p, 0});
    mesh->mesh.uv.push_back({-p.x / 7, p.y / 7});
  }
  for (int i = 1; i + 1 < static_cast<int>(pts.size()); ++i) mesh->mesh.triangles.insert(mesh->mesh.triangles.end(), {0, i + 1, i});
  Frames(1);
  Render();
  for (const std::string& l : log.lines) EXPECT_EQ(l.find("could not draw"), std::string::npos) << l;
  EXPECT_NE(AtWorld(-3, -5), Color(0, 0, 0)) << "the mesh is drawn";
}

// A trail draws the way its object came over its time and no further back; cleared at a
// jump, it joins nothing across the jump.
TEST_F(RenderTest, TrailsFollowTheirObjectForTheirTimeAndAClearForgetsTheWay) {
  Camera* cam = MakeCamera();
  // Red pixels in a box of world units.
  auto red = [&](Vec2 lo, Vec2 hi) {
    const Vec3 a = cam->WorldToScreenPoint({lo.x, lo.y, 0}), b = cam->WorldToScreenPoint({hi.x, hi.y, 0});
    return CountNear(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y), kRed);
  };
  Object* mover = rt->CreateObject("Mover");
  mover->transform().SetPosition({-8, 2, 0});
  auto* trail = mover->AddComponent<TrailDrawer>();
  trail->time = 0.5f;
  trail->SetWidth(0.4f, 0.4f);
  trail->SetColors(kRed, kRed);
  for (int i = 0; i < 60; ++i) {  // 6 units a second for a second: from -8 to -2
    mover->transform().SetPosition({-8 + 0.1f * (i + 1), 2, 0});
    Frames(1);
  }
  Render();
  EXPECT_GT(red({-4.8f, 1.7f}, {-2.2f, 2.3f}), 200) << "the last half second of the way";
  EXPECT_EQ(red({-8.5f, 1.5f}, {-5.3f, 2.5f}), 0) << "older than its time";
  mover->transform().SetPosition({4, -2, 0});
  trail->Clear();
  for (int i = 0; i < 10; ++i) {
    mover->transform().SetPosition({4 + 0.1f * (i + 1), -2, 0});
    Frames(1);
  }
  Render();
  Save("render_trail.png");
  EXPECT_GT(red({4.2f, -2.3f}, {4.9f, -1.7f}), 50) << "drawn on from the new place";
  EXPECT_EQ(red({-8.5f, -1.5f}, {3.8f, 2.5f}), 0) << "no streak across the jump, nothing of the old way";
}

// A flat pool is a row of separate quads whose shared edges fall between pixels. The
// software renderer fills such a quad as a rectangle of whole pixels; if it rounds the
// quad's corner and size apart, a background column opens between neighbours.
TEST_F(RenderTest, AdjacentQuadsLeaveNoGapAtTheirSharedEdges) {
  const Color kBackground{0, 1, 0};
  struct Case {
    const char* name;
    bool textured;
    bool stacked;  // a column of quads (seams across) instead of a row (seams down)
  };
  for (const Case& c : {Case{"plain row", false, false}, Case{"textured row", true, false},
                        Case{"plain column", false, true}, Case{"textured column", true, true}}) {
    SCOPED_TRACE(c.name);
    Camera* cam = MakeCamera(kBackground);
    // 36 px per unit: a 0.29 unit strip is 10.44 px, so its edges land at every fraction.
    constexpr int kStrips = 24;
    constexpr float kStart = -3.37f, kStrip = 0.29f;
    std::vector<Object*> strips;
    for (int i = 0; i < kStrips; ++i) {
      Object* o = rt->CreateObject("Strip");
      auto* mesh = o->AddComponent<MeshDrawer>();
      if (c.textured) mesh->texture = kHalf;
      const float a = kStart + i * kStrip, b = kStart + (i + 1) * kStrip;
      if (c.stacked)
        mesh->mesh.vertices = {{-1.5f, b, 0}, {1.5f, b, 0}, {-1.5f, a, 0}, {1.5f, a, 0}};
      else
        mesh->mesh.vertices = {{a, 1.5f, 0}, {b, 1.5f, 0}, {a, -1.5f, 0}, {b, -1.5f, 0}};
      mesh->mesh.uv = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
      mesh->mesh.triangles = {0, 1, 3, 3, 2, 0};
      strips.push_back(o);
    }
    Frames(1);
    Render();
    Save(std::string("render_seams_") + (c.stacked ? "column" : "row") + (c.textured ? "_textured" : "") + ".png");
    // Every pixel between the first strip's outer edge and the last one's, along a line
    // across the seams through the middle (the textured strips' red-blue split is along
    // them), is covered by some strip.
    const Vec3 first = cam->WorldToScreenPoint({kStart, kStart, 0});
    const Vec3 last = cam->WorldToScreenPoint({kStart + kStrips * kStrip, kStart + kStrips * kStrip, 0});
    const int lo = static_cast<int>(std::ceil(c.stacked ? first.y : first.x));
    const int hi = static_cast<int>(std::floor(c.stacked ? last.y : last.x));
    ASSERT_GT(hi - lo, kStrips * 10);
    const int across = c.stacked ? kW / 2 + 5 : kH / 2;
    std::string gaps;
    for (int p = lo + 1; p < hi - 1; ++p) {
      const Color got = c.stacked ? image.At(across, p) : image.At(p, across);
      if (Near(got, kBackground)) gaps += " " + std::to_string(p);
    }
    EXPECT_EQ(gaps, "") << "background shows through at " << (c.stacked ? "rows" : "columns") << gaps;
    for (Object* o : strips) rt->Destroy(o);
    rt->Destroy(&cam->gameObject());
    Frames(1);
  }
}

// On whole pixels a quarter-turned sprite is an upright rectangle too; the rectangle fill
// would show its picture unturned, squeezed into the turned shape.
TEST_F(RenderTest, QuarterTurnedSpriteShowsItsPictureTurned) {
  Camera* cam = MakeCamera();
  for (float angle : {90.0f, -90.0f, 270.0f}) {
    SCOPED_TRACE(angle);
    SpriteDrawer* s = MakeSprite("Turned", {0.37f, 0.21f, 0}, {4, 2}, Color::White(), kHalf);
    s->transform().SetEulerAngles({0, 0, angle});
    Frames(1);
    Render();
    const Vec3 red = s->transform().TransformPoint({-1, 0, 0}), blue = s->transform().TransformPoint({1, 0, 0});
    EXPECT_COLOR(AtWorld(red.x, red.y), kRed);
    EXPECT_COLOR(AtWorld(blue.x, blue.y), kBlue);
    // Two units wide once turned: nothing of it a unit and a half to the side.
    EXPECT_COLOR(AtWorld(red.x + 1.5f, red.y), Color(0, 0, 0));
    EXPECT_COLOR(AtWorld(red.x - 1.5f, red.y), Color(0, 0, 0));
    rt->Destroy(&s->gameObject());
    Frames(1);
  }
  (void)cam;
}

// A line thinner than a pixel, both of its edges inside one row, still shows as that row.
TEST_F(RenderTest, HairlineThinnerThanAPixelStillShows) {
  MakeCamera();
  constexpr float kPx = 1.0f / 36;  // world units per pixel
  MakeSprite("Hairline", {0.13f, -0.5f * kPx, 0}, {6, 0.4f * kPx}, Color::White());
  Frames(1);
  Render();
  Save("render_hairline.png");
  EXPECT_GT(CountNear(0, 0, kW, kH, Color::White()), 6 * 36 - 4);
}

}  // namespace
