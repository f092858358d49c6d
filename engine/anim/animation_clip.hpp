#pragma once
// A keyframed clip: curves that each drive one property of the animated object or of
// one of its children, sampled by time. Clips are JSON assets (assets/anim/NAME.json)
// or written inline in a scene field, in the same form:
//
//   {"length": 1.0, "wrap": "loop",                 // length: default the last key
//    "curves": [
//      {"path": "Star", "property": "scale", "keys": [{"time": 0, "value": [0, 0]},
//                                                    {"time": 0.3, "value": [1, 1]}]},
//      {"property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 360}]},
//      {"property": "alpha", "interpolation": "step", "keys": [...]},
//      {"property": "LegacyAnimateSpriteRenderer.Frame", "keys": [...]}]}
//
// Properties: "position" and "scale" (local; [x, y] leaves z alone) or one axis of
// them ("position.x"); "rotation" (local z degrees; numbers, so 0 to 360 is one full
// turn); "color" ([r, g, b] leaves alpha alone, [r, g, b, a] or "#rrggbb(aa)") and
// "alpha" of the object's ColorTarget; "Type.field" for a number or bool field of a
// component. path is a child path ("Arm/Hand"); absent for the animated object itself.
// Keys are interpolated linearly, or held with "interpolation": "step".
// wrap: "once" (stops on the last values), "loop", or "pingpong".

#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflect.hpp"

namespace engine {

enum class AnimWrap { Once, Loop, PingPong };

enum class AnimProperty { Position, Scale, Rotation, Color, Alpha, Field };

struct AnimationCurve {
  std::string path;
  std::string property;  // as written
  AnimProperty kind = AnimProperty::Position;
  int axis = -1;         // position.x / scale.y...: the one axis (0..2); -1 for all given
  int width = 1;         // numbers per key
  std::string typeName, fieldName;  // for Field
  bool step = false;
  std::vector<float> times;
  std::vector<float> values;  // width numbers per key

  // The curve's value at time t (held before the first and after the last key).
  void Evaluate(float t, float* out) const;
};

struct AnimationClipData {
  std::string name;
  bool asset = false;  // loaded from assets/anim (else written inline)
  Json source;         // the description, for writing an inline clip back
  float length = 0;
  AnimWrap wrap = AnimWrap::Once;
  std::vector<AnimationCurve> curves;
};

class AnimationClip {
 public:
  AnimationClip() = default;
  explicit AnimationClip(std::shared_ptr<const AnimationClipData> d) : data_(std::move(d)) {}

  // From assets/anim/NAME.json (cached). Invalid, with the reason in *error (or a log
  // line without it), when missing or malformed.
  static AnimationClip Load(const std::string& name, std::string* error = nullptr);
  // From a clip description; the reason names the place in it that is wrong.
  static AnimationClip Parse(const Json& j, std::string name, std::string* error);
  static void ClearCache();

  bool Valid() const { return data_ != nullptr; }
  explicit operator bool() const { return Valid(); }
  const std::string& name() const;
  float length() const { return data_ ? data_->length : 0; }
  AnimWrap wrap() const { return data_ ? data_->wrap : AnimWrap::Once; }
  const std::vector<AnimationCurve>& curves() const;

  // The clip time for a play time; `ended` is set when a "once" clip has reached its end.
  float ClipTime(double playTime, bool& ended) const;

  const AnimationClipData* data() const { return data_.get(); }

 private:
  std::shared_ptr<const AnimationClipData> data_;
};

// A clip field holds an asset name ("anim/..." not needed: "PanelShow" reads
// assets/anim/PanelShow.json), an inline clip object, or null.
template <>
struct FieldCodec<AnimationClip> {
  static void Read(const Json& j, AnimationClip& v, ReadContext&);
  static Json Write(const AnimationClip& v, WriteContext&);
};

}  // namespace engine
