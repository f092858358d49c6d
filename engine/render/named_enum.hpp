#pragma once
// Scene files may give the engine's small enumerations by name ("Tile", "Nothing") or by
// number. NamedEnumCodec<T> reads both and writes the name; a type opts in with
//   template <> struct EnumNames<T> { static constexpr const char* names[] = {...}; };
// listing names in value order from 0.

#include <string>
#include <type_traits>

#include "engine/core/reflect.hpp"

namespace engine {

template <class T>
struct EnumNames;

template <class T>
struct NamedEnumCodec {
  static void Read(const Json& j, T& v, ReadContext&) {
    constexpr int n = static_cast<int>(std::size(EnumNames<T>::names));
    if (j.is_number_integer()) {
      int i = NumberTo<int>(j, nullptr).value_or(-1);
      if (i < 0 || i >= n) throw FieldError("expected " + Expected() + ", got " + j.dump());
      v = static_cast<T>(i);
      return;
    }
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      for (int i = 0; i < n; ++i)
        if (s == EnumNames<T>::names[i]) {
          v = static_cast<T>(i);
          return;
        }
      throw FieldError("expected " + Expected() + ", got \"" + s + "\"");
    }
    ThrowExpected(Expected().c_str(), j);
  }
  static Json Write(T v, WriteContext&) {
    int i = static_cast<int>(v);
    constexpr int n = static_cast<int>(std::size(EnumNames<T>::names));
    if (i >= 0 && i < n) return EnumNames<T>::names[i];
    return i;
  }
  static std::string Expected() {
    std::string s = "one of";
    for (const char* name : EnumNames<T>::names) s += std::string(" \"") + name + "\"";
    return s + " (or its number)";
  }
};

}  // namespace engine

// Declares names for an engine enum and makes scene files use them.
#define RICO_ENUM_NAMES(Type_, ...)                                              \
  namespace engine {                                                             \
  template <>                                                                    \
  struct EnumNames<Type_> {                                                      \
    static constexpr const char* names[] = {__VA_ARGS__};                        \
  };                                                                             \
  template <>                                                                    \
  struct FieldCodec<Type_> : NamedEnumCodec<Type_> {};                           \
  }
