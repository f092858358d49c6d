#pragma once
// What a drawer hands its triangles to. In a camera pass positions are world points
// and are projected by the camera; in the screen pass (the UI) they are screen pixels
// (origin bottom-left, y up). Triangles that share a texture are batched into one
// SDL geometry call.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.hpp"

struct SDL_Texture;

namespace engine {

class Camera;
class RenderDevice;
struct Texture;
struct Shade;

struct DrawVertex {
  Vec3 position;
  Color color;
  Vec2 uv;  // texture coordinates, v down (0 at the image's top row)
};

class DrawContext {
 public:
  explicit DrawContext(RenderDevice& device);
  ~DrawContext();

  // Starts a camera pass, or the screen pass when cam is null.
  void Begin(const Camera* cam, int width, int height, double time);
  void Flush();

  RenderDevice& device() { return device_; }
  // Batches handed to SDL since the count was reset (once per frame).
  int drawCalls() const { return drawCalls_; }
  void ResetDrawCalls() { drawCalls_ = 0; }
  const Camera* camera() const { return camera_; }
  double time() const { return time_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Triangles by index into verts. With repeat, coordinates outside 0..1 wrap (the
  // texture tiles): such triangles are cut at the texture's seams. tex null: untextured.
  void AddTriangles(Texture* tex, const DrawVertex* verts, int vertexCount, const int* indices,
                    int indexCount, bool repeat);
  // A quad given around its outline (v[0], v[1], v[2], v[3]).
  void AddQuad(Texture* tex, const DrawVertex (&v)[4], bool repeat);

  // Screen pixels per world unit at a world point (1 in the screen pass).
  float PixelsPerUnit(Vec3 world) const;

  // Limits what is drawn from now on to a rectangle of the target, in pixels from the
  // lower-left corner (x, y, width, height); none draws everywhere again. Begin clears it.
  void SetClip(const std::optional<std::array<float, 4>>& rect);

 private:
  struct GpuVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
  };
  bool Project(const DrawVertex& in, GpuVertex& out, float& depth) const;
  void EmitTriangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c);
  void EmitTiled(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c);
  void Use(Texture* tex, bool solid = false);
  void AddShaded(const std::vector<Shade>& shades, const DrawVertex (&v)[4]);
  void SnapToWholePixels();

  RenderDevice& device_;
  const Camera* camera_ = nullptr;
  int width_ = 0, height_ = 0;
  double time_ = 0;
  Mat4 view_;
  float sx_ = 1, sy_ = 1;  // orthographic: pixels per camera unit
  float tanX_ = 1, tanY_ = 1;
  bool ortho_ = true;
  float near_ = 0, far_ = 0;
  // What the batch draws with: textured or not, and from which SDL texture (pictures
  // sharing a page share a batch).
  int drawCalls_ = 0;
  bool batchTextured_ = false;
  SDL_Texture* batchSdl_ = nullptr;
  // Maps a picture's texture coordinates into its page: u0, v0, us, vs.
  std::array<float, 4> uvMap_{0, 0, 1, 1};
  std::optional<std::array<float, 4>> clip_;
  std::vector<GpuVertex> verts_;
  std::vector<int> indices_;
  bool wholePixels_ = false;  // the renderer fills upright rectangles in whole pixels
  bool geometryFailed_ = false;  // said once: a renderer that cannot draw triangles draws nothing
  std::vector<float> depth_;
  std::vector<char> valid_;
  std::vector<DrawVertex> poly_, tmp_, band_;
};

}  // namespace engine
