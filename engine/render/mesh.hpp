#pragma once
// A triangle mesh: vertices, triangles (three vertex indices each), and optionally one
// texture coordinate, normal and colour per vertex. In scene files it is a record:
//   {"vertices": [[0,0],[1,0],[0,1]], "triangles": [0,2,1], "uv": [[0,0],[1,0],[0,1]]}
// Texture coordinates have v up (0 at the picture's bottom), and may run past 0..1:
// the texture then repeats.

#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/render/material.hpp"

namespace engine {

class Mesh {
 public:
  struct Bounds {
    Vec3 center, size;
    Vec3 min() const { return center - size * 0.5f; }
    Vec3 max() const { return center + size * 0.5f; }
  };

  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  std::vector<Vec2> uv;
  std::vector<Vec3> normals;
  std::vector<Color> colors;
  std::vector<Vec4> tangents;

  static void Describe(RecordBuilder<Mesh>& b) {
    b.Field("vertices", &Mesh::vertices)
        .Field("triangles", &Mesh::triangles)
        .Field("uv", &Mesh::uv)
        .Field("normals", &Mesh::normals)
        .Field("colors", &Mesh::colors);
  }

  void Clear();
  // One sub-mesh: every triangle belongs to it.
  int subMeshCount() const { return 1; }
  const std::vector<int>& GetTriangles(int subMesh = 0) const { return triangles; }
  void SetTriangles(std::vector<int> t, int subMesh = 0) { triangles = std::move(t); }

  // Area-weighted face normals summed per vertex. Clockwise triangles in the x-y
  // plane (seen from a camera in front, at negative z) get (0, 0, -1).
  void RecalculateNormals();
  void RecalculateBounds();
  void RecalculateTangents();
  const Bounds& bounds() const { return bounds_; }

  // Why the mesh cannot be drawn ("" when it can): indices out of range, a triangle
  // list that is not a multiple of three.
  std::string Problem() const;

 private:
  Bounds bounds_;
};

}  // namespace engine
