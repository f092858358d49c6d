/*
 * Looks up a material's named properties, works out its texture offset at a given time, and
 * converts it to and from JSON. Scrolling has no field of its own: OffsetAt and Repeats both
 * search the vector map for the same name, so storing that property is what turns it on. Read
 * fills the maps through SetVector and SetFloat, and Write walks them back out.
 */
#include "engine/render/material.hpp"

#include <cmath>

namespace engine {

namespace {
const char* kScrollSpeed = "_ScrollSpeed";
}

// An absent name yields zeros and adds no entry, so a stored zero looks the same; HasProperty
// tells them apart.
Vec4 Material::GetVector(const std::string& name) const {
  auto it = vectors_.find(name);
  return it == vectors_.end() ? Vec4{} : it->second;
}

float Material::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

// With offset 0.25, speed 0.5 and time 3, the sum 1.75 wraps to 0.75. fmod keeps the sign, so
// scrolling backwards gives values down towards -1. Without a scroll entry the offset is returned
// unwrapped.
Vec2 Material::OffsetAt(double time) const {
  auto it = vectors_.find(kScrollSpeed);
  if (it == vectors_.end()) return textureOffset;
  // Only the fraction matters; keeping it small keeps float texture coordinates exact.
  double u = std::fmod(textureOffset.x + it->second.x * time, 1.0);
  double v = std::fmod(textureOffset.y + it->second.y * time, 1.0);
  return {static_cast<float>(u), static_cast<float>(v)};
}

bool Material::Repeats() const {
  if (textureScale != Vec2{1, 1} || textureOffset != Vec2{0, 0}) return true;
  auto it = vectors_.find(kScrollSpeed);
  return it != vectors_.end() && (it->second.x != 0 || it->second.y != 0);
}

void FieldCodec<Vec4>::Read(const Json& j, Vec4& v, ReadContext&) {
  float f[4] = {0, 0, 0, 0};
  ReadFloats(j, f, 1, 4, "[x, y, z, w]");
  v = {f[0], f[1], f[2], f[3]};
}

// Keys missing from the JSON leave those parts of v as they were. Each catch puts its own key in
// front of the message, so a bad entry is reported as "vectors: _ScrollSpeed: ...".
void FieldCodec<Material>::Read(const Json& j, Material& v, ReadContext& ctx) {
  if (!j.is_object()) ThrowExpected("a material object", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    try {
      if (k == "color") {
        FieldCodec<Color>::Read(it.value(), v.color, ctx);
      } else if (k == "textureScale") {
        FieldCodec<Vec2>::Read(it.value(), v.textureScale, ctx);
      } else if (k == "textureOffset") {
        FieldCodec<Vec2>::Read(it.value(), v.textureOffset, ctx);
      } else if (k == "vectors" || k == "floats") {
        if (!it.value().is_object()) ThrowExpected("an object of named properties", it.value());
        for (auto p = it.value().begin(); p != it.value().end(); ++p) {
          try {
            if (k == "vectors") {
              Vec4 vec;
              FieldCodec<Vec4>::Read(p.value(), vec, ctx);
              v.SetVector(p.key(), vec);
            } else {
              float f = 0;
              FieldCodec<float>::Read(p.value(), f, ctx);
              v.SetFloat(p.key(), f);
            }
          } catch (const FieldError& e) {
            throw FieldError(p.key() + ": " + e.what());
          }
        }
      } else {
        throw FieldError("unknown material key (expected color, textureScale, textureOffset, vectors, floats)");
      }
    } catch (const FieldError& e) {
      throw FieldError(k + ": " + e.what());
    }
  }
}

Json FieldCodec<Material>::Write(const Material& v, WriteContext& ctx) {
  Json o = Json::object();
  o["color"] = FieldCodec<Color>::Write(v.color, ctx);
  o["textureScale"] = FieldCodec<Vec2>::Write(v.textureScale, ctx);
  o["textureOffset"] = FieldCodec<Vec2>::Write(v.textureOffset, ctx);
  // Empty maps are left out; Read copes because it acts only on keys that are present.
  if (!v.vectors().empty()) {
    Json vec = Json::object();
    for (auto& [name, val] : v.vectors()) vec[name] = FieldCodec<Vec4>::Write(val, ctx);
    o["vectors"] = vec;
  }
  if (!v.floats().empty()) {
    Json f = Json::object();
    for (auto& [name, val] : v.floats()) f[name] = val;
    o["floats"] = f;
  }
  return o;
}

}  // namespace engine
