#pragma once
// How each kind of field reads from and writes to scene JSON. Included by reflect.hpp.
// A new field type needs one FieldCodec specialisation with Read and Write.

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/action.hpp"
#include "engine/core/math.hpp"
#include "engine/core/numeric.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/template.hpp"

namespace engine {

std::string JsonTypeName(const Json& j);
[[noreturn]] void ThrowExpected(const char* what, const Json& got);

// A number of the file as a T, or a FieldError saying why it does not fit (see
// numeric.hpp): every numeric field reads through here.
template <class T>
T ReadNumber(const Json& j) {
  if (!j.is_number()) ThrowExpected(std::is_integral_v<T> ? "an integer" : "a number", j);
  std::string why;
  std::optional<T> v = NumberTo<T>(j, &why);
  if (!v) throw FieldError(why);
  return *v;
}

template <>
struct FieldCodec<bool> {
  static void Read(const Json& j, bool& v, ReadContext&) {
    if (!j.is_boolean()) ThrowExpected("true or false", j);
    v = j.get<bool>();
  }
  static Json Write(bool v, WriteContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& j, T& v, ReadContext&) { v = ReadNumber<T>(j); }
  static Json Write(T v, WriteContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(const Json& j, T& v, ReadContext&) { v = ReadNumber<T>(j); }
  static Json Write(T v, WriteContext&) { return v; }
};

// Enumerations are stored as their integer value.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void Read(const Json& j, T& v, ReadContext&) {
    if (!j.is_number_integer()) ThrowExpected("an integer (enumeration value)", j);
    v = static_cast<T>(ReadNumber<std::underlying_type_t<T>>(j));
  }
  static Json Write(T v, WriteContext&) { return static_cast<int>(v); }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const Json& j, std::string& v, ReadContext&) {
    if (!j.is_string()) ThrowExpected("a string", j);
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v, WriteContext&) { return v; }
};

// Vectors are [x, y] / [x, y, z]; a 3-vector also takes [x, y] with z = 0.
void ReadFloats(const Json& j, float* out, int minCount, int maxCount, const char* what);

template <>
struct FieldCodec<Vec2> {
  static void Read(const Json& j, Vec2& v, ReadContext&) {
    float f[2];
    ReadFloats(j, f, 2, 2, "[x, y]");
    v = {f[0], f[1]};
  }
  static Json Write(Vec2 v, WriteContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
  static void Read(const Json& j, Vec3& v, ReadContext&) {
    float f[3] = {0, 0, 0};
    ReadFloats(j, f, 2, 3, "[x, y, z]");
    v = {f[0], f[1], f[2]};
  }
  static Json Write(Vec3 v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};

// Quaternions are written as Euler degrees [x, y, z]; a single number is a z turn.
template <>
struct FieldCodec<Quat> {
  static void Read(const Json& j, Quat& v, ReadContext&);
  static Json Write(const Quat& v, WriteContext&);
};

// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static void Read(const Json& j, Color& v, ReadContext&);
  static Json Write(const Color& v, WriteContext&);
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& v, ReadContext& ctx) {
    if (!j.is_array()) ThrowExpected("an array", j);
    // Sized first: deferred reference fix-ups keep pointing at stable elements.
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<T>::Read(j[i], v[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
  static Json Write(const std::vector<T>& v, WriteContext& ctx) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(FieldCodec<T>::Write(e, ctx));
    return a;
  }
};

// References name an object of the same file: {"ref": "id"} or {"ref": "id/child/path"};
// null (or an absent field) is an empty reference.
std::string ReadRefText(const Json& j);
Json WriteObjectRef(const Object* o, WriteContext& ctx);
[[noreturn]] void ThrowUnresolved(const std::string& ref);
[[noreturn]] void ThrowMissingComponent(const std::string& ref, const char* type);

template <>
struct FieldCodec<Ref<Object>> {
  static void Read(const Json& j, Ref<Object>& v, ReadContext& ctx) {
    v.reset();
    std::string ref = ReadRefText(j);
    if (ref.empty()) return;
    if (!ctx.resolve) ThrowUnresolved(ref);
    Ref<Object>* slot = &v;
    ReadContext* c = &ctx;
    ctx.Defer([slot, ref, c] {
      Object* o = c->resolve(ref);
      if (!o) ThrowUnresolved(ref);
      *slot = Ref<Object>(o);
    });
  }
  static Json Write(const Ref<Object>& v, WriteContext& ctx) { return WriteObjectRef(v.get(), ctx); }
};

// A component reference names the object; the first component of the field's type on it
// is taken. {"ref": "id", "component": "Type"} names a type explicitly.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void Read(const Json& j, Ref<T>& v, ReadContext& ctx) {
    v.reset();
    std::string ref = ReadRefText(j);
    if (ref.empty()) return;
    if (!ctx.resolve) ThrowUnresolved(ref);
    std::string typeName;
    if (j.is_object() && j.contains("component")) {
      if (!j["component"].is_string()) ThrowExpected("a component type name", j["component"]);
      typeName = j["component"].get<std::string>();
    }
    Ref<T>* slot = &v;
    ReadContext* c = &ctx;
    ctx.Defer([slot, ref, c, typeName] {
      Object* o = c->resolve(ref);
      if (!o) ThrowUnresolved(ref);
      T* found = nullptr;
      if (typeName.empty()) {
        found = o->GetComponent<T>();
      } else {
        found = dynamic_cast<T*>(o->GetComponentByTypeName(typeName));
      }
      if (!found) ThrowMissingComponent(ref, typeName.empty() ? "of the field's type" : typeName.c_str());
      *slot = Ref<T>(found);
    });
  }
  static Json Write(const Ref<T>& v, WriteContext& ctx) {
    return WriteObjectRef(v ? &v->gameObject() : nullptr, ctx);
  }
};

// Templates are named by their asset name ("Popup", "levels/level01"); null is none.
template <>
struct FieldCodec<Template> {
  static void Read(const Json& j, Template& v, ReadContext& ctx);
  static Json Write(const Template& v, WriteContext&) {
    return v.Valid() ? Json(v.name()) : Json(nullptr);
  }
};

template <>
struct FieldCodec<Value> {
  static void Read(const Json& j, Value& v, ReadContext&);
  static Json Write(const Value& v, WriteContext&);
};

// Action: {"target": {"ref": "id"}, "op": "Name", "arg": 1.5}
template <>
struct FieldCodec<Action> {
  static void Read(const Json& j, Action& v, ReadContext& ctx);
  static Json Write(const Action& v, WriteContext& ctx);
};

// Records: a JSON object with the record's declared fields (absent ones keep defaults).
template <class T>
struct FieldCodec<T, std::enable_if_t<Record<T>>> {
  static void Read(const Json& j, T& v, ReadContext& ctx) {
    if (!j.is_object()) ThrowExpected("an object", j);
    const auto& fields = RecordFields<T>();
    for (auto it = j.begin(); it != j.end(); ++it) {
      const FieldInfo* f = nullptr;
      for (const auto& fi : fields)
        if (fi.name == it.key()) f = &fi;
      if (!f) throw FieldError("unknown field \"" + it.key() + "\"");
      try {
        f->read(&v, it.value(), ctx);
      } catch (const FieldError& e) {
        throw FieldError(it.key() + ": " + e.what());
      }
    }
  }
  static Json Write(const T& v, WriteContext& ctx) {
    Json o = Json::object();
    for (const auto& f : RecordFields<T>()) o[f.name] = f.write(&v, ctx);
    return o;
  }
};

}  // namespace engine
