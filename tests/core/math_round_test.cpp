// Rounding to the nearest integer with halves to the even neighbour, which the water's
// segment count and its splash node depend on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/math.hpp"

namespace {

TEST(RoundToEven, HalvesGoToTheEvenNeighbourOthersToTheNearest) {
  struct Case {
    float in;
    int out;
  } cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},   {3.5f, 4},     {-0.5f, 0},  {-1.5f, -2},
               {-2.5f, -2}, {2.49f, 2},  {2.51f, 3},  {-2.51f, -3},  {0.0f, 0},   {7.0f, 7},
               {1e-45f, 0}, {0.49999997f, 0}, {8388607.5f, 8388608}, {-3.2f, -3}};
  for (const Case& c : cases) EXPECT_EQ(engine::RoundToEven(c.in), c.out) << c.in;
}

TEST(RoundToEven, NotANumberAndHugeValuesStayInRange) {
  EXPECT_EQ(engine::RoundToEven(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(engine::RoundToEven(std::numeric_limits<float>::infinity()), std::numeric_limits<int>::max());
  EXPECT_EQ(engine::RoundToEven(-1e20f), std::numeric_limits<int>::min());
}

}  // namespace
