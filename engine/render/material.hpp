#pragma once
// A drawer's material: colour, texture placement and named properties that shader-like
// effects read. Each drawer owns its own copy, so changing one object's material never
// changes another's. The one effect built in is scrolling: a "_ScrollSpeed" vector
// (x, y in texture repeats per second of game time) moves the texture over time.
//
// In scene files: {"color": [1,1,1,1], "textureScale": [1,1], "textureOffset": [0,0],
//                  "vectors": {"_ScrollSpeed": [0.1, 0, 0, 0]}, "floats": {"_Glow": 1}}

#include <map>
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/reflect.hpp"

namespace engine {

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_ = 0, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Vec4&) const = default;
};

class Material {
 public:
  Color color = Color::White();
  Vec2 textureScale{1, 1};
  Vec2 textureOffset{0, 0};

  void SetVector(const std::string& name, Vec4 v) { vectors_[name] = v; }
  Vec4 GetVector(const std::string& name) const;
  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  float GetFloat(const std::string& name) const;
  bool HasProperty(const std::string& name) const {
    return vectors_.count(name) || floats_.count(name);
  }
  const std::map<std::string, Vec4>& vectors() const { return vectors_; }
  const std::map<std::string, float>& floats() const { return floats_; }

  // Texture offset at a moment of game time, the scrolling included.
  Vec2 OffsetAt(double time) const;
  // True when texture coordinates can leave 0..1 (the texture then repeats).
  bool Repeats() const;

 private:
  std::map<std::string, Vec4> vectors_;
  std::map<std::string, float> floats_;
};

template <>
struct FieldCodec<Vec4> {
  static void Read(const Json& j, Vec4& v, ReadContext&);
  static Json Write(const Vec4& v, WriteContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};

template <>
struct FieldCodec<Material> {
  static void Read(const Json& j, Material& v, ReadContext& ctx);
  static Json Write(const Material& v, WriteContext& ctx);
};

}  // namespace engine
