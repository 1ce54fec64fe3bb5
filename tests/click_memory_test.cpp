#include "step/click_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>

namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t Max = std::numeric_limits<std::uint64_t>::max();

// One click's peak as the benchmarks measured it (bench/README.md), against
// the cost its window goes by: a room short of the peak is refused, as the
// click would run out of memory in it, and a few times the peak is enough,
// so that the margin does not refuse texts the window can shift.
struct MeasuredCase {
  const char* name;
  step::ClickCost cost;
  std::uint64_t units;
  std::uint64_t peak;
};

void PrintTo(const MeasuredCase& c, std::ostream* os) { *os << c.name; }

class MeasuredPeak : public testing::TestWithParam<MeasuredCase> {};

TEST_P(MeasuredPeak, IsCoveredWithAMarginOfLessThanThreeTimes) {
  const MeasuredCase& c = GetParam();
  EXPECT_FALSE(step::ClickFits(c.units, c.peak - 1, c.cost));
  EXPECT_TRUE(step::ClickFits(c.units, 3 * c.peak, c.cost));
}

INSTANTIATE_TEST_SUITE_P(Clicks, MeasuredPeak,
                         testing::Values(MeasuredCase{"qt_10M", step::QtClickCost, 10'000'000, 89 * MiB},
                                         MeasuredCase{"qt_100M", step::QtClickCost, 100'000'000, 703 * MiB},
                                         MeasuredCase{"win32_10M", step::Win32ClickCost, 10'000'000, 95 * MiB}),
                         [](const testing::TestParamInfo<MeasuredCase>& info) { return info.param.name; });

TEST(ClickFits, RefusesNothingOnAnUnknownRoomAndDoesNotWrap) {
  for (const step::ClickCost& cost : {step::QtClickCost, step::Win32ClickCost}) {
    EXPECT_TRUE(step::ClickFits(Max, std::nullopt, cost));
    EXPECT_FALSE(step::ClickFits(0, cost.FixedBytes - 1, cost));
    EXPECT_FALSE(step::ClickFits(Max / cost.BytesPerUnit + 1, Max - 1, cost));
    EXPECT_FALSE(step::ClickFits(Max, Max - 1, cost));
  }
}

}  // namespace
