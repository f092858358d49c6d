/*
 * Derives normals, bounds and tangents from a mesh's vertex and index lists, and explains why a
 * mesh cannot be drawn. Nothing here runs by itself when the public arrays change, so callers
 * recalculate after editing. Normals come before tangents, which are made perpendicular to them.
 */
#include "engine/render/mesh.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void Mesh::Clear() {
  vertices.clear();
  triangles.clear();
  uv.clear();
  normals.clear();
  colors.clear();
  tangents.clear();
  bounds_ = {};
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vec3{});
  int n = static_cast<int>(vertices.size());
  // Writing t + 2 < size avoids the unsigned wrap that size - 2 would have on an empty list, and
  // ignores one or two leftover indices.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    // The cross product's length is twice the area: bigger faces weigh more.
    // Left-handed as seen from the front: clockwise faces point at the viewer (-z).
    Vec3 face = Vec3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += face;
    normals[b] += face;
    normals[c] += face;
  }
  for (Vec3& v : normals) v = v.Normalized();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box unless the mesh reaches it. An x
  // range of 1 to 5 gives centre 3 and size 4.
  Vec3 lo = vertices[0], hi = vertices[0];
  for (const Vec3& v : vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  bounds_ = {(lo + hi) * 0.5f, hi - lo};
}

void Mesh::RecalculateTangents() {
  size_t n = vertices.size();
  // This default stays for vertices that get no usable direction, and for all of them when uv does
  // not match the vertex count.
  tangents.assign(n, Vec4{1, 0, 0, 1});
  if (uv.size() != n) return;
  std::vector<Vec3> tan(n), bitan(n);
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a < 0 || b < 0 || c < 0 || a >= static_cast<int>(n) || b >= static_cast<int>(n) || c >= static_cast<int>(n))
      continue;
    Vec3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
    Vec2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
    // Solves the two edges for the directions in which u and v grow. If u runs 0 to 2 along e1 and
    // v 0 to 1 along e2, det is 2 and sdir is e1 / 2. A det near zero means the triangle has no
    // area in the texture, so dividing would blow up.
    float det = d1.x * d2.y - d2.x * d1.y;
    if (std::fabs(det) < 1e-12f) continue;
    float r = 1.0f / det;
    Vec3 sdir = (e1 * d2.y - e2 * d1.y) * r;
    Vec3 tdir = (e2 * d1.x - e1 * d2.x) * r;
    for (int i : {a, b, c}) {
      tan[i] += sdir;
      bitan[i] += tdir;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    Vec3 nrm = i < normals.size() ? normals[i] : Vec3{0, 0, -1};
    Vec3 t = tan[i] - nrm * Vec3::Dot(nrm, tan[i]);  // Gram-Schmidt against the normal
    t = t.Normalized();
    if (t == Vec3{}) continue;
    // The sign records whether cross(normal, tangent) points with or against growing v, so the
    // third axis can be rebuilt from w.
    float w = Vec3::Dot(Vec3::Cross(nrm, t), bitan[i]) < 0 ? -1.0f : 1.0f;
    tangents[i] = {t.x, t.y, t.z, w};
  }
}

std::string Mesh::Problem() const {
  if (triangles.size() % 3 != 0)
    return "its triangle list has " + std::to_string(triangles.size()) + " indices, not a multiple of 3";
  int n = static_cast<int>(vertices.size());
  for (size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i] < 0 || triangles[i] >= n)
      return "triangle index " + std::to_string(triangles[i]) + " (entry " + std::to_string(i) +
             ") is outside its " + std::to_string(n) + " vertices";
  return "";
}

}  // namespace engine
