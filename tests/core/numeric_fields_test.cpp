// Numbers in data that do not fit their field: each is the file's error (file and JSON
// path named), never an out-of-range conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>

#include "engine/core/numeric.hpp"
#include "engine/core/reflect.hpp"
#include "support/test_runtime.hpp"

namespace {

// The underlying int sets the range a number in the file must meet for this field: 1 is taken,
// 5000000000 is refused because it exceeds 2147483647.
enum class Mode : int { Off = 0, On = 1 };

// A component with one field for each kind of conversion under test. The last field is an
// engine::Value with no width of its own, yet the table still expects 1e300 and 3000000000 to be
// refused there.
class Gauges : public engine::Behaviour {
  RICO_COMPONENT(Gauges, engine::Behaviour)
 public:
  int32_t i32 = 0;
  uint32_t u32 = 0;
  int64_t i64 = 0;
  uint8_t u8 = 0;
  float f = 0;
  double d = 0;
  Mode mode = Mode::Off;
  engine::Vec3 v{};
  engine::Value any;
  // These strings are the keys the test writes into the JSON and the last part of the path in each
  // expected error, so a rename here must be repeated in the table.
  static void Describe(engine::TypeBuilder<Gauges>& t) {
    t.Field("i32", &Gauges::i32)
        .Field("u32", &Gauges::u32)
        .Field("i64", &Gauges::i64)
        .Field("u8", &Gauges::u8)
        .Field("f", &Gauges::f)
        .Field("d", &Gauges::d)
        .Field("mode", &Gauges::mode)
        .Field("v", &Gauges::v)
        .Field("any", &Gauges::any);
  }
};
RICO_REGISTER(Gauges)

struct NumberCase {
  // Used both as the JSON key and in the generated test name, so it must keep to letters, digits
  // and underscores.
  const char* field;
  const char* json;     // the value as written in the file
  const char* error;    // part of the message, or null when the value fits
  const char* place;    // the JSON path the message names
};

class NumericFields : public testing_support::RuntimeTest,
                      public ::testing::WithParamInterface<NumberCase> {};

// Each row becomes a scene file with one object and one component, loaded by its path.
// LoadSceneNow returns an empty optional on success and the message otherwise.
TEST_P(NumericFields, ValuesThatDoNotFitAreTheFilesError) {
  const NumberCase& c = GetParam();
  auto file = dataDir / "gauges.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the load reads the file. The number goes in unquoted, exactly as the row spells it.
  std::ofstream(file) << R"({"objects": [{"name": "G", "components": [{"type": "Gauges", ")" << c.field
                      << R"(": )" << c.json << "}]}]}";
  testing_support::LogCapture log;
  auto err = rt->LoadSceneNow(file.string());
  // A fitting row checks only that the load succeeds; the stored value is not compared.
  if (!c.error) {
    ASSERT_FALSE(err) << *err;
    return;
  }
  ASSERT_TRUE(err) << c.field << " = " << c.json << " was taken";
  EXPECT_NE(err->find(file.string()), std::string::npos) << *err;
  // For a vector the path stops at the field and the element's index stands in the message: [1,
  // 1e300] gives "[1]: 1e+300 does not fit" at a path ending in /v.
  EXPECT_NE(err->find(std::string("at ") + c.place), std::string::npos) << *err;
  EXPECT_NE(err->find(c.error), std::string::npos) << *err;
  EXPECT_EQ(err->find('\n'), std::string::npos) << "one line: " << *err;
  EXPECT_EQ(rt->FindObject("G"), nullptr) << "nothing of the broken file is left";
}

// Rows sit in pairs on both sides of a limit where possible. Spelling does not decide: 3.0 is
// taken as an integer, 2.5 is not, and -1.0 fails an unsigned field by range just as -1 does. The
// place is empty in fitting rows because the test returns before reading it. The index in the
// generated name keeps repeated fields apart, as in 3_i32.
INSTANTIATE_TEST_SUITE_P(
    Table, NumericFields,
    ::testing::Values(
        NumberCase{"i32", "2147483647", nullptr, ""},
        NumberCase{"i32", "-2147483648", nullptr, ""},
        NumberCase{"i32", "3.0", nullptr, ""},
        NumberCase{"i32", "2147483648", "does not fit", "/objects/0/components/0/i32"},
        NumberCase{"i32", "3e9", "does not fit", "/objects/0/components/0/i32"},
        NumberCase{"i32", "-3e9", "does not fit", "/objects/0/components/0/i32"},
        NumberCase{"i32", "2.5", "expected an integer, got 2.5", "/objects/0/components/0/i32"},
        NumberCase{"i32", "1e300", "does not fit", "/objects/0/components/0/i32"},
        NumberCase{"u32", "4294967295", nullptr, ""},
        NumberCase{"u32", "-1", "does not fit", "/objects/0/components/0/u32"},
        NumberCase{"u32", "-1.0", "does not fit", "/objects/0/components/0/u32"},
        NumberCase{"u32", "4294967296", "does not fit", "/objects/0/components/0/u32"},
        NumberCase{"u8", "255", nullptr, ""},
        NumberCase{"u8", "256", "does not fit", "/objects/0/components/0/u8"},
        NumberCase{"i64", "9223372036854775807", nullptr, ""},
        NumberCase{"i64", "9223372036854775808", "does not fit", "/objects/0/components/0/i64"},
        NumberCase{"i64", "9.3e18", "does not fit", "/objects/0/components/0/i64"},
        NumberCase{"f", "3.4e38", nullptr, ""},
        NumberCase{"f", "1e300", "does not fit", "/objects/0/components/0/f"},
        NumberCase{"f", "-1e39", "does not fit", "/objects/0/components/0/f"},
        NumberCase{"d", "1e300", nullptr, ""},
        NumberCase{"mode", "1", nullptr, ""},
        NumberCase{"mode", "5000000000", "does not fit", "/objects/0/components/0/mode"},
        NumberCase{"v", "[1, 2, 3]", nullptr, ""},
        NumberCase{"v", "[1, 1e300]", "[1]: 1e+300 does not fit", "/objects/0/components/0/v"},
        NumberCase{"any", "1e300", "does not fit", "/objects/0/components/0/any"},
        NumberCase{"any", "3000000000", "does not fit", "/objects/0/components/0/any"}),
    [](const auto& info) { return std::to_string(info.index) + "_" + info.param.field; });

TEST(CheckedConvert, TakesWhatFitsAndRefusesTheRest) {
  using engine::CheckedConvert;
  // A double holds every 32-bit integer exactly, so the limit and its neighbour can be tested
  // without rounding.
  EXPECT_EQ(CheckedConvert<int32_t>(2147483647.0), 2147483647);
  EXPECT_FALSE(CheckedConvert<int32_t>(2147483648.0));
  EXPECT_EQ(CheckedConvert<int32_t>(-2147483648.0), std::numeric_limits<int32_t>::min());
  EXPECT_FALSE(CheckedConvert<int32_t>(-2147483649.0));
  EXPECT_FALSE(CheckedConvert<int32_t>(0.5));
  // NaN compares false with everything, so a check that asks only "below the minimum or above the
  // maximum" would let it through.
  EXPECT_FALSE(CheckedConvert<int32_t>(std::nan("")));
  EXPECT_FALSE(CheckedConvert<int32_t>(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(CheckedConvert<uint32_t>(-1.0));
  // A plain cast would wrap this to 4294967295.
  EXPECT_FALSE(CheckedConvert<uint32_t>(int64_t{-1}));
  // The largest int64_t rounds up to 2^63 as a double, so comparing with "not above the maximum"
  // would wrongly admit this value.
  EXPECT_FALSE(CheckedConvert<int64_t>(9223372036854775808.0));  // 2^63
  // This is 2^64 - 2048, the largest double below 2^64.
  EXPECT_EQ(CheckedConvert<uint64_t>(18446744073709549568.0), 18446744073709549568ull);
  EXPECT_FALSE(CheckedConvert<uint64_t>(18446744073709551616.0));  // 2^64
  EXPECT_FALSE(CheckedConvert<int8_t>(uint64_t{128}));
  EXPECT_EQ(CheckedConvert<int8_t>(int64_t{-128}), -128);
  EXPECT_FALSE(CheckedConvert<float>(1e300));
  // Refused although float has an infinity of its own.
  EXPECT_FALSE(CheckedConvert<float>(std::numeric_limits<double>::infinity()));
  EXPECT_FLOAT_EQ(*CheckedConvert<float>(-3.4e38), -3.4e38f);
  // A power of two needs a single significant bit, so the float is exact.
  EXPECT_EQ(CheckedConvert<float>(uint64_t{1} << 63), 9223372036854775808.0f);
}

}  // namespace
