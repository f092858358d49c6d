#pragma once
// By-name operations. Each component type declares one table beside its class: its
// tunable fields and its named operations. The one table serves scene files (field
// values), the --dump output, messages, delayed calls by name and action lists.
//
//   class Mover : public engine::Behaviour {
//     RICO_COMPONENT(Mover, engine::Behaviour)
//    public:
//     float speed = 1;
//     void Stop();
//     static void Describe(engine::TypeBuilder<Mover>& t) {
//       t.Field("speed", &Mover::speed).Op("Stop", &Mover::Stop);
//     }
//   };
//   RICO_REGISTER(Mover)   // in the .cpp

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/value.hpp"

namespace engine {

using Json = nlohmann::json;

class Object;
struct ReadContext;
struct WriteContext;

// Thrown by field readers; the loader adds the file and JSON path.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct FieldInfo {
  std::string name;
  std::function<void(void* self, const Json&, ReadContext&)> read;
  std::function<Json(const void* self, WriteContext&)> write;
};

struct OpInfo {
  std::string name;
  bool takesArg = false;
  bool isSequence = false;
  std::function<bool(Component&, const Value&)> call;           // plain operations
  std::function<Sequence(Component&, const Value&, bool&)> seq;  // sequence operations
};

class TypeInfo {
 public:
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  // Converts a component of this type to the address its own fields are relative to.
  std::function<void*(Component*)> cast;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  // The C++ class this table describes, and the per-frame hooks it overrides. A class
  // derived from it without a table of its own is a different class: it gets every hook.
  const std::type_info* cppType = nullptr;
  unsigned hooks = kAllHooks;
  unsigned HooksOf(const Component& c) const { return cppType && *cppType == typeid(c) ? hooks : kAllHooks; }

  // Own fields first, then the base's (a derived table may shadow a base field).
  const FieldInfo* FindField(std::string_view n, const TypeInfo** owner = nullptr) const;
  const OpInfo* FindOp(std::string_view n) const;
  // Every field, base types first, in declaration order.
  std::vector<std::pair<const TypeInfo*, const FieldInfo*>> AllFields() const;
  bool IsA(const TypeInfo& other) const;
};

class TypeRegistry {
 public:
  static void Register(const TypeInfo* info);
  static const TypeInfo* Find(std::string_view name);
  static std::vector<const TypeInfo*> All();
};

// ---------------------------------------------------------------------------
// Field codecs: how a field's value reads from and writes to JSON.

struct ReadContext {
  std::string file;
  // Resolves a reference text ("id" or "id/child/path") to an object of the file.
  std::function<Object*(const std::string&)> resolve;
  // References are resolved once every object of the file exists.
  std::vector<std::function<void()>> fixups;
  void Defer(std::function<void()> f) { fixups.push_back(std::move(f)); }
};

struct WriteContext {
  // How a referenced object is named in the output (its path by default).
  std::function<Json(const Object*)> nameObject;
};

template <class T, class Enable = void>
struct FieldCodec;  // specialised per field type; see field_codecs.hpp

// Plain records (structs stored inside components) declare fields the same way.
template <class T>
class RecordBuilder {
 public:
  explicit RecordBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}
  template <class M>
  RecordBuilder& Field(std::string name, M T::*member) {
    fields_.push_back(FieldInfo{
        std::move(name),
        [member](void* self, const Json& j, ReadContext& ctx) {
          FieldCodec<M>::Read(j, static_cast<T*>(self)->*member, ctx);
        },
        [member](const void* self, WriteContext& ctx) {
          return FieldCodec<M>::Write(static_cast<const T*>(self)->*member, ctx);
        }});
    return *this;
  }

 private:
  std::vector<FieldInfo>& fields_;
};

template <class T>
const std::vector<FieldInfo>& RecordFields() {
  static const std::vector<FieldInfo> fields = [] {
    std::vector<FieldInfo> f;
    RecordBuilder<T> b(f);
    T::Describe(b);
    return f;
  }();
  return fields;
}

template <class T>
concept Record = requires(RecordBuilder<T>& b) { T::Describe(b); };

namespace detail {
template <class A>
using Plain = std::remove_cvref_t<A>;

template <class A>
bool ArgFrom(const Value& v, Plain<A>& out) {
  return ValueTo(v, out);
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M>
  TypeBuilder& Field(std::string name, M T::*member) {
    info_.fields.push_back(FieldInfo{
        std::move(name),
        [member](void* self, const Json& j, ReadContext& ctx) {
          FieldCodec<M>::Read(j, static_cast<T*>(self)->*member, ctx);
        },
        [member](const void* self, WriteContext& ctx) {
          return FieldCodec<M>::Write(static_cast<const T*>(self)->*member, ctx);
        }});
    return *this;
  }

  // A field reached through a getter and setter (for rules in property setters).
  template <class V>
  TypeBuilder& Property(std::string name, V (T::*get)() const, void (T::*set)(V)) {
    using P = std::remove_cvref_t<V>;
    info_.fields.push_back(FieldInfo{
        std::move(name),
        [set](void* self, const Json& j, ReadContext& ctx) {
          P v{};
          FieldCodec<P>::Read(j, v, ctx);
          (static_cast<T*>(self)->*set)(v);
        },
        [get](const void* self, WriteContext& ctx) {
          return FieldCodec<P>::Write((static_cast<const T*>(self)->*get)(), ctx);
        }});
    return *this;
  }

  TypeBuilder& Op(std::string name, void (T::*fn)()) {
    OpInfo op{std::move(name), false, false, nullptr, nullptr};
    op.call = [fn](Component& c, const Value&) {
      (static_cast<T&>(c).*fn)();
      return true;
    };
    info_.ops.push_back(std::move(op));
    return *this;
  }
  template <class A>
  TypeBuilder& Op(std::string name, void (T::*fn)(A)) {
    OpInfo op{std::move(name), true, false, nullptr, nullptr};
    op.call = [fn](Component& c, const Value& v) {
      detail::Plain<A> a{};
      if (!detail::ArgFrom<A>(v, a)) return false;
      (static_cast<T&>(c).*fn)(a);
      return true;
    };
    info_.ops.push_back(std::move(op));
    return *this;
  }
  TypeBuilder& Op(std::string name, Sequence (T::*fn)()) {
    OpInfo op{std::move(name), false, true, nullptr, nullptr};
    op.seq = [fn](Component& c, const Value&, bool& ok) {
      ok = true;
      return (static_cast<T&>(c).*fn)();
    };
    info_.ops.push_back(std::move(op));
    return *this;
  }
  template <class A>
  TypeBuilder& Op(std::string name, Sequence (T::*fn)(A)) {
    OpInfo op{std::move(name), true, true, nullptr, nullptr};
    op.seq = [fn](Component& c, const Value& v, bool& ok) {
      detail::Plain<A> a{};
      ok = detail::ArgFrom<A>(v, a);
      if (!ok) return Sequence{};
      return (static_cast<T&>(c).*fn)(a);
    };
    info_.ops.push_back(std::move(op));
    return *this;
  }

 private:
  TypeInfo& info_;
};

namespace detail {
// &T::OnUpdate names the class that last declared the hook: Component's own means T
// and its bases leave it empty.
constexpr bool Overrides(void (Component::*)()) { return false; }
template <class C>
constexpr bool Overrides(void (C::*)()) {
  return true;
}
}  // namespace detail

template <class T, class Base>
const TypeInfo& MakeTypeInfo(const char* name, unsigned hooks = kAllHooks) {
  static TypeInfo info = [name, hooks] {
    TypeInfo i;
    i.name = name;
    i.cppType = &typeid(T);
    i.hooks = hooks;
    if constexpr (!std::is_same_v<Base, Component>) i.base = &Base::StaticType();
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      i.create = [] { return std::unique_ptr<Component>(new T()); };
    i.cast = [](Component* c) -> void* { return static_cast<T*>(c); };
    TypeBuilder<T> b(i);
    // A type without its own table inherits only its base's fields and operations.
    if constexpr (requires { T::Describe(b); }) T::Describe(b);
    return i;
  }();
  return info;
}

struct TypeRegistrar {
  explicit TypeRegistrar(const TypeInfo& info) { TypeRegistry::Register(&info); }
};

}  // namespace engine

// Inside the class body: names the type and its base for the declaration table.
#define RICO_COMPONENT(Type_, Base_)                                             \
 public:                                                                         \
  static const ::engine::TypeInfo& StaticType() {                                \
    return ::engine::MakeTypeInfo<Type_, Base_>(                                 \
        #Type_, (::engine::detail::Overrides(&Type_::OnStep) ? ::engine::kHookStep : 0u) |          \
                    (::engine::detail::Overrides(&Type_::OnUpdate) ? ::engine::kHookUpdate : 0u) |  \
                    (::engine::detail::Overrides(&Type_::OnLateUpdate) ? ::engine::kHookLateUpdate : 0u) | \
                    (::engine::detail::Overrides(&Type_::OnRemoving) ? ::engine::kHookRemoving : 0u)); \
  }                                                                              \
  const ::engine::TypeInfo& Type() const override { return StaticType(); }       \
                                                                                 \
 private:

// In one .cpp file: makes the type known to scene files by its name.
#define RICO_REGISTER(Type_) \
  static const ::engine::TypeRegistrar rico_registrar_##Type_{Type_::StaticType()};

#include "engine/core/field_codecs.hpp"
