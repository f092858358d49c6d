/*
 * The non-template part of the scene JSON codecs. Readers check the shape of the JSON and throw a
 * FieldError that says what was expected and what was found. Code that reads nested values catches
 * the error and rethrows it with the index or member name in front, so the message leads to the
 * bad value. Templates are found through one lookup function shared by the whole program, which
 * has to be set before a template field that is not null can be read.
 */
#include <cstdio>

#include "engine/core/reflect.hpp"

namespace engine {

namespace {
// A function-local static is initialised on first use, so the lookup can be set even from another
// unit's static initialiser.
TemplateLookup& Lookup() {
  static TemplateLookup lookup = nullptr;
  return lookup;
}
}  // namespace

void SetTemplateLookup(TemplateLookup lookup) { Lookup() = lookup; }

Template LookUpTemplate(const std::string& name, std::string* error) {
  if (!Lookup()) {
    if (error) *error = "template \"" + name + "\" cannot be loaded: no template store is linked";
    return {};
  }
  return Lookup()(name, error);
}

std::string JsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "something else";
  }
}

void ThrowExpected(const char* what, const Json& got) {
  throw FieldError(std::string("expected ") + what + ", got " + JsonTypeName(got));
}

// out needs room for maxCount floats. Entries the array does not supply keep the caller's values:
// [1, 2] read into {0, 0, 0} with counts 2 to 3 leaves z at 0.
void ReadFloats(const Json& j, float* out, int minCount, int maxCount, const char* what) {
  if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > maxCount)
    ThrowExpected(what, j);
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) ThrowExpected(what, j);
    try {
      // ReadNumber knows only why the number does not fit, so its index is added here.
      out[i] = ReadNumber<float>(j[i]);
    } catch (const FieldError& e) {
      throw FieldError("[" + std::to_string(i) + "]: " + e.what());
    }
  }
}

void FieldCodec<Quat>::Read(const Json& j, Quat& v, ReadContext&) {
  if (j.is_number()) {
    v = Quat::Euler(0, 0, ReadNumber<float>(j));
    return;
  }
  float f[3] = {0, 0, 0};
  ReadFloats(j, f, 3, 3, "Euler degrees [x, y, z] or a z angle");
  v = Quat::Euler(f[0], f[1], f[2]);
}

Json FieldCodec<Quat>::Write(const Quat& v, WriteContext&) {
  Vec3 e = v.EulerAngles();
  return Json::array({e.x, e.y, e.z});
}

void FieldCodec<Color>::Read(const Json& j, Color& v, ReadContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    int n = 0;
    // n counts the channels scanned and stays 0 for a wrong length or a missing #. "#ff8000" gives
    // 255, 128, 0 with a left at 255, which becomes about (1, 0.502, 0, 1).
    if (s.size() == 7 && s[0] == '#') n = std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b);
    else if (s.size() == 9 && s[0] == '#') n = std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a);
    if (n < 3) ThrowExpected("a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]", j);
    v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  // The preset 1 makes a three-number colour opaque.
  float f[4] = {1, 1, 1, 1};
  ReadFloats(j, f, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
  v = {f[0], f[1], f[2], f[3]};
}

// The array form is used even for a colour that was read from a string.
Json FieldCodec<Color>::Write(const Color& v, WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }

std::string ReadRefText(const Json& j) {
  if (j.is_null()) return "";
  if (j.is_object() && j.contains("ref")) {
    const Json& r = j["ref"];
    if (r.is_null()) return "";
    // An empty id falls through to the error, because callers take an empty result to mean null.
    if (r.is_string() && !r.get<std::string>().empty()) return r.get<std::string>();
  }
  ThrowExpected("a reference {\"ref\": \"id\"} or null", j);
}

Json WriteObjectRef(const Object* o, WriteContext& ctx) {
  if (!o) return nullptr;
  // The context's naming function decides how objects are named; the object's path is used only
  // without one.
  if (ctx.nameObject) return ctx.nameObject(o);
  return o->Path();
}

void ThrowUnresolved(const std::string& ref) {
  throw FieldError("reference \"" + ref + "\" names no object of this file");
}

void ThrowMissingComponent(const std::string& ref, const char* type) {
  throw FieldError("reference \"" + ref + "\" has no component " + type);
}

void FieldCodec<Template>::Read(const Json& j, Template& v, ReadContext&) {
  if (j.is_null()) {
    v = Template{};
    return;
  }
  if (!j.is_string()) ThrowExpected("a template name", j);
  std::string error;
  v = LookUpTemplate(j.get<std::string>(), &error);
  // The lookup reports failure by returning an invalid template, which becomes a FieldError here
  // with the lookup's own text.
  if (!v.Valid()) throw FieldError(error);
}

void FieldCodec<Value>::Read(const Json& j, Value& v, ReadContext&) {
  if (j.is_null()) v = std::monostate{};
  else if (j.is_boolean()) v = j.get<bool>();
  else if (j.is_number_integer()) v = ReadNumber<int>(j);
  else if (j.is_number_float()) v = ReadNumber<float>(j);
  else if (j.is_string()) v = j.get<std::string>();
  else if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number())
    v = Vec2{ReadNumber<float>(j[0]), ReadNumber<float>(j[1])};
  else ThrowExpected("null, a bool, a number, a string or [x, y]", j);
}

Json FieldCodec<Value>::Write(const Value& v, WriteContext&) {
  // The case numbers are positions in Value's list of alternatives, so reordering that list means
  // changing them too. Index 0, the empty value, is written as null.
  switch (v.index()) {
    case 1: return std::get<bool>(v);
    case 2: return std::get<int>(v);
    case 3: return std::get<float>(v);
    case 4: return std::get<std::string>(v);
    case 5: return Json::array({std::get<Vec2>(v).x, std::get<Vec2>(v).y});
    default: return nullptr;
  }
}

void FieldCodec<Action>::Read(const Json& j, Action& v, ReadContext& ctx) {
  if (!j.is_object()) ThrowExpected("an action {\"target\", \"op\", \"arg\"}", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    try {
      // The reference codec keeps the address of v.target for a deferred fix-up, so v must stay in
      // place until that has run.
      if (k == "target") FieldCodec<Ref<Object>>::Read(it.value(), v.target, ctx);
      else if (k == "op") FieldCodec<std::string>::Read(it.value(), v.op, ctx);
      else if (k == "component") FieldCodec<std::string>::Read(it.value(), v.component, ctx);
      else if (k == "arg") FieldCodec<Value>::Read(it.value(), v.arg, ctx);
      else throw FieldError("unknown member (expected target, op, component, arg)");
    } catch (const FieldError& e) {
      // A target of 5 is reported as "target: expected a reference ..., got an integer".
      throw FieldError(k + ": " + e.what());
    }
  }
  // Checked after the loop, so that leaving op out of a fresh action is caught as well as an empty
  // string.
  if (v.op.empty()) throw FieldError("op: an action needs an operation name");
}

Json FieldCodec<Action>::Write(const Action& v, WriteContext& ctx) {
  Json o = {{"target", WriteObjectRef(v.target.get(), ctx)}, {"op", v.op}};
  // An empty component and an empty arg are left out; reading a fresh action without them gives
  // the same values.
  if (!v.component.empty()) o["component"] = v.component;
  if (v.arg.index() != 0) o["arg"] = FieldCodec<Value>::Write(v.arg, ctx);
  return o;
}

}  // namespace engine
