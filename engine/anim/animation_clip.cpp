/*
 * Turns JSON clip descriptions into checked, shared animation data and samples that data by time.
 * Loading from a name looks in a cache of parsed files first, while an inline description is
 * parsed afresh each time. Both go through one parser, which stops at the first fault with a
 * message naming its place, and the entry points turn that into an invalid clip plus a reason. To
 * play a clip, a play time is first mapped to a clip time by the wrap mode, then each curve is
 * evaluated at it; evaluation relies on the key order and sizes checked in parsing.
 */
#include "engine/anim/animation_clip.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.hpp"
#include "engine/core/numeric.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/resources.hpp"

namespace engine {

namespace {

// Keyed by the full file path as text. Nothing here locks it, so loads and clears must not run at
// the same time on different threads.
std::map<std::string, std::shared_ptr<const AnimationClipData>>& Cache() {
  static std::map<std::string, std::shared_ptr<const AnimationClipData>> cache;
  return cache;
}

// Carries a parse message up to Parse or Load, which both catch it, so callers of those see an
// invalid clip instead of this type.
struct ParseError {
  std::string what;
};

[[noreturn]] void Fail(const std::string& what) { throw ParseError{what}; }

float Number(const Json& j, const std::string& where) {
  if (!j.is_number()) Fail(where + ": expected a number, got " + JsonTypeName(j));
  std::string why;
  std::optional<float> v = NumberTo<float>(j, &why);
  if (!v) Fail(where + ": " + why);
  return *v;
}

// The numbers of one key value, checked against what the property takes.
std::vector<float> KeyValue(const Json& j, const AnimationCurve& c, const std::string& where) {
  std::vector<float> v;
  // A colour string gives four numbers, so it cannot share a curve with [r, g, b] keys: ParseClip
  // wants one width per curve.
  if (c.kind == AnimProperty::Color && j.is_string()) {
    Color col;
    ReadContext ctx;
    try {
      FieldCodec<Color>::Read(j, col, ctx);
    } catch (const FieldError& e) {
      Fail(where + ": " + e.what());
    }
    return {col.r, col.g, col.b, col.a};
  }
  if (j.is_boolean() && c.kind == AnimProperty::Field) return {j.get<bool>() ? 1.0f : 0.0f};
  if (j.is_number()) {
    v.push_back(Number(j, where));
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) v.push_back(Number(j[i], where + "[" + std::to_string(i) + "]"));
  } else {
    Fail(where + ": expected a number or an array of numbers, got " + JsonTypeName(j));
  }
  // The count alone is not enough: testing is_number as well refuses [5] where a bare 5 is wanted.
  int n = static_cast<int>(v.size());
  bool fits = false;
  const char* wants = "";
  switch (c.kind) {
    case AnimProperty::Position:
    case AnimProperty::Scale:
      fits = c.axis >= 0 ? (n == 1 && j.is_number()) : (n == 2 || n == 3);
      wants = c.axis >= 0 ? "one number" : "[x, y] or [x, y, z]";
      break;
    case AnimProperty::Color:
      fits = j.is_array() && (n == 3 || n == 4);
      wants = "[r, g, b], [r, g, b, a] or \"#rrggbb\"";
      break;
    default:
      fits = n == 1 && j.is_number();
      wants = "one number";
  }
  if (!fits) Fail(where + ": \"" + c.property + "\" takes " + wants);
  return v;
}

// Sets kind, and axis or the type and field names, from c.property. axisOf gives -2 for no match,
// -1 for the whole property and 0 to 2 for one axis: "position.y" is "position" plus two
// characters, and 'y' - 'x' is 1.
void ParseProperty(AnimationCurve& c, const std::string& where) {
  const std::string& p = c.property;
  auto axisOf = [&](const std::string& base) {
    if (p == base) return -1;
    if (p.size() == base.size() + 2 && p.compare(0, base.size() + 1, base + ".") == 0) {
      char a = p.back();
      if (a >= 'x' && a <= 'z') return a - 'x';
    }
    return -2;
  };
  int axis;
  if ((axis = axisOf("position")) != -2) {
    c.kind = AnimProperty::Position;
    c.axis = axis;
  } else if ((axis = axisOf("scale")) != -2) {
    c.kind = AnimProperty::Scale;
    c.axis = axis;
  } else if (p == "rotation") {
    c.kind = AnimProperty::Rotation;
  } else if (p == "color") {
    c.kind = AnimProperty::Color;
  } else if (p == "alpha") {
    c.kind = AnimProperty::Alpha;
  } else {
    // Splits at the first dot, so a bad axis such as "position.w" also lands here and is looked up
    // as a component type "position".
    auto dot = p.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == p.size())
      Fail(where + ": unknown property \"" + p +
           "\" (position, scale, rotation, color, alpha, their axes, or Type.field)");
    c.kind = AnimProperty::Field;
    c.typeName = p.substr(0, dot);
    c.fieldName = p.substr(dot + 1);
    const TypeInfo* type = TypeRegistry::Find(c.typeName);
    if (!type) Fail(where + ": no component type \"" + c.typeName + "\"");
    if (!type->FindField(c.fieldName)) Fail(where + ": " + c.typeName + " has no field \"" + c.fieldName + "\"");
  }
}

std::shared_ptr<AnimationClipData> ParseClip(const Json& j, std::string name) {
  if (!j.is_object()) Fail("a clip is an object with \"curves\", got " + JsonTypeName(j));
  auto clip = std::make_shared<AnimationClipData>();
  clip->name = std::move(name);
  clip->source = j;
  // Unknown members are errors, so a misspelt "lenght" is reported and not silently replaced by
  // the default.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "name" && it.key() != "length" && it.key() != "wrap" && it.key() != "curves")
      Fail("unknown member \"" + it.key() + "\" (name, length, wrap, curves)");
  if (j.contains("name")) {
    if (!j["name"].is_string()) Fail("name: expected a string");
    clip->name = j["name"].get<std::string>();
  }
  if (j.contains("wrap")) {
    const Json& w = j["wrap"];
    std::string s = w.is_string() ? w.get<std::string>() : "";
    if (s == "once") clip->wrap = AnimWrap::Once;
    else if (s == "loop") clip->wrap = AnimWrap::Loop;
    else if (s == "pingpong") clip->wrap = AnimWrap::PingPong;
    else Fail("wrap: expected \"once\", \"loop\" or \"pingpong\"");
  }
  if (!j.contains("curves") || !j["curves"].is_array()) Fail("curves: expected an array of curves");
  float lastKey = 0;
  const Json& curves = j["curves"];
  for (size_t ci = 0; ci < curves.size(); ++ci) {
    std::string where = "curves[" + std::to_string(ci) + "]";
    const Json& cj = curves[ci];
    if (!cj.is_object()) Fail(where + ": expected an object");
    for (auto it = cj.begin(); it != cj.end(); ++it)
      if (it.key() != "path" && it.key() != "property" && it.key() != "keys" && it.key() != "interpolation")
        Fail(where + ": unknown member \"" + it.key() + "\" (path, property, keys, interpolation)");
    AnimationCurve c;
    if (cj.contains("path")) {
      if (!cj["path"].is_string()) Fail(where + ".path: expected a child path");
      c.path = cj["path"].get<std::string>();
    }
    if (!cj.contains("property") || !cj["property"].is_string()) Fail(where + ".property: expected a property name");
    c.property = cj["property"].get<std::string>();
    // Must come before the keys are read, since KeyValue checks each value against the kind and
    // axis found here.
    ParseProperty(c, where + ".property");
    if (cj.contains("interpolation")) {
      const Json& ij = cj["interpolation"];
      if (ij == "step") c.step = true;
      else if (ij != "linear") Fail(where + ".interpolation: expected \"linear\" or \"step\"");
    }
    // At least one key is required because Evaluate reads the first and last times without
    // checking.
    if (!cj.contains("keys") || !cj["keys"].is_array() || cj["keys"].empty())
      Fail(where + ".keys: expected an array of at least one key");
    const Json& keys = cj["keys"];
    for (size_t ki = 0; ki < keys.size(); ++ki) {
      std::string kw = where + ".keys[" + std::to_string(ki) + "]";
      const Json& kj = keys[ki];
      if (!kj.is_object() || !kj.contains("time") || !kj.contains("value"))
        Fail(kw + ": expected {\"time\": seconds, \"value\": ...}");
      float t = Number(kj["time"], kw + ".time");
      if (t < 0) Fail(kw + ".time: negative");
      // Equal times are allowed and make a jump: with keys at 0, 1, 1 and 2, the curve runs
      // towards the second key before 1 and takes the third key's value at 1.
      if (!c.times.empty() && t < c.times.back()) Fail(kw + ".time: keys must be in time order");
      std::vector<float> v = KeyValue(kj["value"], c, kw + ".value");
      if (ki == 0) c.width = static_cast<int>(v.size());
      else if (static_cast<int>(v.size()) != c.width) Fail(kw + ".value: every key of a curve has the same size");
      c.times.push_back(t);
      c.values.insert(c.values.end(), v.begin(), v.end());
    }
    lastKey = std::max(lastKey, c.times.back());
    clip->curves.push_back(std::move(c));
  }
  // A given length replaces the last key's time and may be shorter or longer than it.
  clip->length = lastKey;
  if (j.contains("length")) {
    clip->length = Number(j["length"], "length");
    if (clip->length < 0) Fail("length: negative");
  }
  return clip;
}

}  // namespace

// Needs at least one key, and out must have room for width floats.
void AnimationCurve::Evaluate(float t, float* out) const {
  size_t n = times.size();
  auto copy = [&](size_t k) {
    for (int i = 0; i < width; ++i) out[i] = values[k * width + i];
  };
  if (t <= times.front() || n == 1) return copy(0);
  if (t >= times.back()) return copy(n - 1);
  // The early returns leave t strictly between the first and last times, so hi is from 1 to n - 1
  // and lo is valid. With times 0, 0.3 and 1, t = 0.65 gives hi = 2, lo = 1 and f = 0.35 / 0.7 =
  // 0.5.
  size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  size_t lo = hi - 1;
  if (step) return copy(lo);
  float span = times[hi] - times[lo];
  float f = span > 0 ? (t - times[lo]) / span : 1.0f;
  for (int i = 0; i < width; ++i) out[i] = Lerp(values[lo * width + i], values[hi * width + i], f);
}

// The result is not cached, and without an error pointer the reason is dropped, not logged as in
// Load.
AnimationClip AnimationClip::Parse(const Json& j, std::string name, std::string* error) {
  try {
    return AnimationClip(ParseClip(j, std::move(name)));
  } catch (const ParseError& e) {
    if (error) *error = e.what;
    return {};
  }
}

AnimationClip AnimationClip::Load(const std::string& name, std::string* error) {
  auto report = [&](const std::string& why) {
    if (error) *error = why;
    else LogError(why);
    return AnimationClip{};
  };
  // Subfolders are fine, but ".." is refused anywhere, even inside a name such as "a..b".
  if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos)
    return report("animation clip name \"" + name + "\" is not a relative asset name");
  // "PanelShow" and "PanelShow.json" give the same key, so they share one entry, which keeps the
  // name it was first loaded under.
  auto file = Runtime::Current().assetsDir() / "anim" / (name.ends_with(".json") ? name : name + ".json");
  std::string key = file.string();
  // Looked up before the disk is touched: a file changed or deleted later goes unnoticed until
  // ClearCache.
  if (auto it = Cache().find(key); it != Cache().end()) return AnimationClip(it->second);
  if (!std::filesystem::exists(file)) return report("animation clip \"" + name + "\" not found (looked for " + key + ")");
  std::string why;
  auto json = ReadJsonFile(file, &why);
  if (!json) return report(why);
  try {
    auto data = ParseClip(*json, name);
    // Set before the data is shared as const. The asset name replaces any "name" in the file, so
    // that what Write stores can be loaded again.
    data->asset = true;
    data->name = name;  // played by its asset name
    // Reached only after a successful parse, so a failed load is tried again next time.
    Cache()[key] = data;
    return AnimationClip(std::move(data));
  } catch (const ParseError& e) {
    return report(key + ": " + e.what);
  }
}

// Clips already handed out keep their data, as they share ownership of it.
void AnimationClip::ClearCache() { Cache().clear(); }

const std::string& AnimationClip::name() const {
  static const std::string none;
  return data_ ? data_->name : none;
}

const std::vector<AnimationCurve>& AnimationClip::curves() const {
  static const std::vector<AnimationCurve> none;
  return data_ ? data_->curves : none;
}

// With length 2, play time 3 gives 2 for once (ended), 1 for loop, and 4 - 3 = 1 for pingpong. A
// loop at exactly 2 is back at 0. A once clip of length 0 ends at once.
float AnimationClip::ClipTime(double playTime, bool& ended) const {
  ended = false;
  double len = length();
  if (playTime < 0) playTime = 0;
  switch (wrap()) {
    case AnimWrap::Once:
      if (playTime >= len) {
        ended = true;
        return static_cast<float>(len);
      }
      return static_cast<float>(playTime);
    case AnimWrap::Loop:
      return len > 0 ? static_cast<float>(std::fmod(playTime, len)) : 0.0f;
    case AnimWrap::PingPong: {
      if (len <= 0) return 0;
      double u = std::fmod(playTime, 2 * len);
      return static_cast<float>(u <= len ? u : 2 * len - u);
    }
  }
  return 0;
}

void FieldCodec<AnimationClip>::Read(const Json& j, AnimationClip& v, ReadContext&) {
  if (j.is_null()) {
    v = AnimationClip{};
    return;
  }
  // Passing this to Load keeps it from logging; the reason goes into the FieldError instead. By
  // then v already holds the invalid clip.
  std::string error;
  if (j.is_string()) {
    v = AnimationClip::Load(j.get<std::string>(), &error);
  } else if (j.is_object()) {
    v = AnimationClip::Parse(j, "", &error);
  } else {
    ThrowExpected("a clip asset name or a clip object", j);
  }
  if (!v) throw FieldError(error);
}

Json FieldCodec<AnimationClip>::Write(const AnimationClip& v, WriteContext&) {
  if (!v) return nullptr;
  // An inline clip is written back from its stored JSON, so its original form is kept, including
  // members left to their defaults.
  return v.data()->asset ? Json(v.name()) : v.data()->source;
}

}  // namespace engine
