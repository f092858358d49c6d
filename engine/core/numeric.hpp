#pragma once
// Checked numeric conversions for numbers read from data. In C++ a floating value
// outside the range of the integer or float it is converted to is undefined behaviour
// (3e9 into an int, 1e300 into a float), so every number a file hands to a typed field
// goes through CheckedConvert first: a value that does not fit is the file's error.

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>

namespace engine {

// The value as a T when it fits exactly (integers: in range and whole; floats: finite
// and within the type's range, rounding allowed). Empty when it does not.
template <class To, class From>
std::optional<To> CheckedConvert(From v) {
  static_assert(std::is_arithmetic_v<To> && std::is_arithmetic_v<From>);
  if constexpr (std::is_floating_point_v<From>) {
    if (!std::isfinite(v)) return std::nullopt;
    if constexpr (std::is_floating_point_v<To>) {
      if (std::fabs(v) > static_cast<From>(std::numeric_limits<To>::max())) return std::nullopt;
      return static_cast<To>(v);
    } else {
      if (v != std::trunc(v)) return std::nullopt;
      // [lo, hi) with both bounds powers of two, so they are exact in any float type.
      const long double hi = std::ldexp(1.0L, std::numeric_limits<To>::digits);
      const long double lo = std::is_signed_v<To> ? -hi : 0.0L;
      const long double x = static_cast<long double>(v);
      if (x < lo || x >= hi) return std::nullopt;
      return static_cast<To>(v);
    }
  } else {
    if constexpr (std::is_floating_point_v<To>) {
      return static_cast<To>(v);  // every 64-bit integer is within a float's range
    } else if constexpr (std::is_same_v<To, bool>) {
      return std::nullopt;
    } else {
      if constexpr (std::is_signed_v<From>) {
        if (v < 0) {
          if constexpr (std::is_unsigned_v<To>) {
            return std::nullopt;
          } else {
            if (static_cast<long long>(v) < static_cast<long long>(std::numeric_limits<To>::min())) return std::nullopt;
            return static_cast<To>(v);
          }
        }
      }
      if (static_cast<unsigned long long>(v) > static_cast<unsigned long long>(std::numeric_limits<To>::max()))
        return std::nullopt;
      return static_cast<To>(v);
    }
  }
}

// The range a T holds, for messages: "-2147483648 to 2147483647".
template <class T>
std::string RangeText() {
  if constexpr (std::is_floating_point_v<T>) {
    return "a finite number of magnitude at most " + nlohmann::json(std::numeric_limits<T>::max()).dump();
  } else {
    return std::to_string(std::numeric_limits<T>::min()) + " to " + std::to_string(std::numeric_limits<T>::max());
  }
}

// A JSON number as a T. Empty (and the reason in *why) for a value that is not a
// number, not whole where T is an integer, or out of T's range.
template <class T>
std::optional<T> NumberTo(const nlohmann::json& j, std::string* why) {
  std::optional<T> out;
  if (j.is_number_unsigned()) {
    out = CheckedConvert<T>(j.get<std::uint64_t>());
  } else if (j.is_number_integer()) {
    out = CheckedConvert<T>(j.get<std::int64_t>());
  } else if (j.is_number_float()) {
    const double d = j.get<double>();
    if constexpr (std::is_integral_v<T>) {
      if (std::isfinite(d) && d != std::trunc(d)) {
        if (why) *why = "expected an integer, got " + j.dump();
        return std::nullopt;
      }
    }
    out = CheckedConvert<T>(d);
  } else {
    if (why) *why = std::string("expected ") + (std::is_integral_v<T> ? "an integer" : "a number");
    return std::nullopt;
  }
  if (!out && why) *why = j.dump() + " does not fit this field (" + RangeText<T>() + ")";
  return out;
}

}  // namespace engine
