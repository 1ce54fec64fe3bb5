#include "step/click_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t Max = std::numeric_limits<std::uint64_t>::max();

constexpr step::ClickCost Cost{16, 64 * MiB};

TEST(ClickNeeds, GrowsWithTheTextAndSaturates) {
  EXPECT_EQ(step::ClickNeeds(0, Cost), Cost.FixedBytes);
  EXPECT_EQ(step::ClickNeeds(100'000'000, Cost), 100'000'000 * Cost.BytesPerUnit + Cost.FixedBytes);
  EXPECT_EQ(step::ClickNeeds(Max / Cost.BytesPerUnit + 1, Cost), Max);
  EXPECT_EQ(step::ClickNeeds(Max, Cost), Max);
  EXPECT_EQ(step::ClickNeeds(Max - 1, step::ClickCost{1, 2}), Max);
}

struct RoomCase {
  const char* name;
  std::optional<std::uint64_t> available;
  std::vector<step::Limit> limits;
  std::optional<std::uint64_t> room;
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class RoomTable : public testing::TestWithParam<RoomCase> {};

TEST_P(RoomTable, IsTheLeastKnown) {
  const RoomCase& c = GetParam();
  EXPECT_EQ(step::Room(c.available, c.limits), c.room);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomTable,
                         testing::Values(RoomCase{"nothing_known", std::nullopt, {}, std::nullopt},
                                         RoomCase{"available_only", 500 * MiB, {}, 500 * MiB},
                                         RoomCase{"limit_only", std::nullopt, {{1000 * MiB, 300 * MiB}}, 700 * MiB},
                                         RoomCase{"limit_lower", 5000 * MiB, {{1000 * MiB, 300 * MiB}}, 700 * MiB},
                                         RoomCase{"available_lower", 200 * MiB, {{1000 * MiB, 300 * MiB}}, 200 * MiB},
                                         RoomCase{"least_of_two_limits",
                                                  5000 * MiB,
                                                  {{1000 * MiB, 300 * MiB}, {600 * MiB, 200 * MiB}},
                                                  400 * MiB},
                                         RoomCase{"used_beyond_the_limit", 5000 * MiB, {{100 * MiB, 300 * MiB}}, 0},
                                         RoomCase{"used_exactly", std::nullopt, {{100 * MiB, 100 * MiB}}, 0}),
                         [](const testing::TestParamInfo<RoomCase>& info) { return info.param.name; });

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

INSTANTIATE_TEST_SUITE_P(
    Clicks, MeasuredPeak,
    testing::Values(MeasuredCase{"qt_10M", step::QtClickCost, 10'000'000, 75 * MiB},
                    MeasuredCase{"qt_100M", step::QtClickCost, 100'000'000, 703 * MiB},
                    MeasuredCase{"win32_10M", step::Win32ClickCost, 10'000'000, 94'000'000}),
    [](const testing::TestParamInfo<MeasuredCase>& info) { return info.param.name; });

TEST(ClickFits, RefusesNothingOnAnUnknownRoomAndDoesNotWrap) {
  for (const step::ClickCost& cost : {step::QtClickCost, step::Win32ClickCost}) {
    EXPECT_TRUE(step::ClickFits(Max, std::nullopt, cost));
    EXPECT_FALSE(step::ClickFits(0, cost.FixedBytes - 1, cost));
    EXPECT_FALSE(step::ClickFits(Max / cost.BytesPerUnit + 1, Max - 1, cost));
    EXPECT_FALSE(step::ClickFits(Max, Max - 1, cost));
  }
}

struct ProcCase {
  const char* name;
  std::string_view text;
  std::string_view field;
  std::optional<std::uint64_t> bytes;
};

void PrintTo(const ProcCase& c, std::ostream* os) { *os << c.name; }

class ProcTable : public testing::TestWithParam<ProcCase> {};

TEST_P(ProcTable, ReadsTheField) {
  const ProcCase& c = GetParam();
  EXPECT_EQ(step::ProcKilobytes(c.text, c.field), c.bytes);
}

constexpr std::string_view Meminfo =
    "MemTotal:       24567892 kB\n"
    "MemFree:         1234567 kB\n"
    "MemAvailable:   20000000 kB\n"
    "Buffers:          123456 kB\n";
constexpr std::string_view Status =
    "Name:\tbukvosdvig\n"
    "VmPeak:\t  734208 kB\n"
    "VmSize:\t  700000 kB\n"
    "VmData:\t  512 kB\n"
    "Threads:\t5\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcTable,
    testing::Values(ProcCase{"meminfo_available", Meminfo, "MemAvailable", std::uint64_t{20'000'000} * 1024},
                    ProcCase{"meminfo_first_line", Meminfo, "MemTotal", std::uint64_t{24'567'892} * 1024},
                    ProcCase{"status_with_tabs", Status, "VmSize", std::uint64_t{700'000} * 1024},
                    ProcCase{"status_last_number", Status, "VmData", std::uint64_t{512} * 1024},
                    ProcCase{"prefix_is_not_the_field", Meminfo, "Mem", std::nullopt},
                    ProcCase{"missing", Meminfo, "SwapTotal", std::nullopt},
                    ProcCase{"not_in_kilobytes", Status, "Threads", std::nullopt},
                    ProcCase{"not_a_number", "MemAvailable: many kB\n", "MemAvailable", std::nullopt},
                    ProcCase{"no_final_line_break", "MemAvailable: 7 kB", "MemAvailable", std::uint64_t{7} * 1024},
                    ProcCase{"empty_text", "", "MemAvailable", std::nullopt}),
    [](const testing::TestParamInfo<ProcCase>& info) { return info.param.name; });

}  // namespace
