// The room a click can have, read from prepared system files: /proc's
// MemAvailable and VmSize, and a control group's limit as cgroup v2 and v1
// show it, with none, with one above the process's own group, and with a
// group that holds most of its limit as page cache.
#include "ui/qt/memory_room.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
// What v1 shows for a group without a limit.
constexpr const char* V1Unlimited = "9223372036854771712\n";

using Files = std::vector<std::pair<std::string, std::string>>;

// The lines that /proc gives every row, and those that put the process in a group.
const Files Proc{{"proc/meminfo", "MemTotal:       24567892 kB\nMemAvailable:   20480000 kB\nBuffers: 12 kB\n"},
                 {"proc/self/status", "Name:\tbukvosdvig\nVmSize:\t  700000 kB\nVmData:\t  512000 kB\nThreads:\t5\n"}};
constexpr std::uint64_t Available = std::uint64_t{20'480'000} * 1024;
// VmSize and VmData in the rows' status.
constexpr std::uint64_t VmSize = std::uint64_t{700'000} * 1024;
constexpr std::uint64_t VmData = std::uint64_t{512'000} * 1024;

const Files V2{
    {"proc/self/cgroup", "0::/user.slice/app.scope\n"},
    {"proc/self/mountinfo",
     "22 1 0:21 / / rw,relatime - ext4 /dev/sda1 rw\n"
     "35 22 0:30 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 rw,nsdelegate\n"}};
const Files V1{{"proc/self/cgroup", "12:pids:/user.slice\n4:memory:/user.slice/session.scope\n0::/user.slice\n"},
               {"proc/self/mountinfo",
                "22 1 0:21 / / rw,relatime - ext4 /dev/sda1 rw\n"
                "30 22 0:26 / /sys/fs/cgroup/unified rw,relatime shared:5 - cgroup2 cgroup2 rw\n"
                "36 22 0:31 / /sys/fs/cgroup/memory rw,relatime shared:14 - cgroup cgroup rw,memory\n"}};

Files Join(std::initializer_list<Files> parts) {
  Files all;
  for (const Files& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct RoomCase {
  const char* name;
  Files files;
  ui::ProcessLimits limits;
  std::optional<std::uint64_t> room;
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class RoomFromFiles : public testing::TestWithParam<RoomCase> {
 protected:
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) / ("memory_room_" + std::string(GetParam().name));
    fs::remove_all(root_);
    for (const auto& [path, text] : GetParam().files) {
      fs::create_directories((root_ / path).parent_path());
      std::ofstream(root_ / path) << text;
    }
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_P(RoomFromFiles, IsTheLeastOfWhatTheyAllow) {
  EXPECT_EQ(ui::MemoryRoom(root_, GetParam().limits), GetParam().room);
}

const std::string Group2 = "sys/fs/cgroup/user.slice/app.scope/";
const std::string Parent2 = "sys/fs/cgroup/user.slice/";
const std::string Group1 = "sys/fs/cgroup/memory/user.slice/session.scope/";
const std::string Top1 = "sys/fs/cgroup/memory/";

INSTANTIATE_TEST_SUITE_P(
    Trees, RoomFromFiles,
    testing::Values(
        RoomCase{"nothing_readable", {}, {}, std::nullopt}, RoomCase{"available_alone", Proc, {}, Available},
        RoomCase{
            "no_available_line", {{"proc/meminfo", "MemTotal: 100 kB\nMemAvailableSoon: 7 kB\n"}}, {}, std::nullopt},
        RoomCase{"address_space_limit", Proc, {4000 * MiB, std::nullopt}, 4000 * MiB - VmSize},
        RoomCase{"data_limit", Proc, {std::nullopt, 600 * MiB}, 600 * MiB - VmData},
        RoomCase{"limits_used_up", Proc, {100 * MiB, std::nullopt}, 0},
        RoomCase{"v2_limit",
                 Join({Proc,
                       V2,
                       {{Group2 + "memory.max", "524288000\n"},
                        {Group2 + "memory.current", "104857600\n"},
                        {Group2 + "memory.stat", "anon 104857600\nfile 0\ninactive_file 0\n"}}}),
                 {},
                 400 * MiB},
        RoomCase{"v2_max_is_no_limit",
                 Join({Proc, V2, {{Group2 + "memory.max", "max\n"}, {Group2 + "memory.current", "104857600\n"}}}),
                 {},
                 Available},
        RoomCase{"v2_limit_of_the_group_above",
                 Join({Proc,
                       V2,
                       {{Group2 + "memory.max", "max\n"},
                        {Group2 + "memory.current", "104857600\n"},
                        {Parent2 + "memory.max", "314572800\n"},
                        {Parent2 + "memory.current", "262144000\n"}}}),
                 {},
                 50 * MiB},
        RoomCase{"v2_page_cache_counts_as_room",
                 Join({Proc,
                       V2,
                       {{Group2 + "memory.max", "524288000\n"},
                        {Group2 + "memory.current", "503316480\n"},
                        {Group2 + "memory.stat",
                         "anon 62914560\nfile 440401920\nactive_file 20971520\ninactive_file 419430400\n"}}}),
                 {},
                 420 * MiB},
        RoomCase{"v2_used_beyond_its_limit",
                 Join({Proc, V2, {{Group2 + "memory.max", "104857600\n"}, {Group2 + "memory.current", "209715200\n"}}}),
                 {},
                 0},
        RoomCase{"v2_group_at_the_mount_root",
                 Join({Proc,
                       {{"proc/self/cgroup", "0::/\n"},
                        {"proc/self/mountinfo", "35 22 0:30 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"},
                        {"sys/fs/cgroup/memory.max", "209715200\n"},
                        {"sys/fs/cgroup/memory.current", "0\n"}}}),
                 {},
                 200 * MiB},
        RoomCase{"v1_limit",
                 Join({Proc,
                       V1,
                       {{Group1 + "memory.limit_in_bytes", "1073741824\n"},
                        {Group1 + "memory.usage_in_bytes", "629145600\n"},
                        {Group1 + "memory.stat", "cache 0\ninactive_file 0\ntotal_inactive_file 0\n"},
                        {Top1 + "memory.limit_in_bytes", V1Unlimited},
                        {Top1 + "memory.usage_in_bytes", "8589934592\n"}}}),
                 {},
                 424 * MiB},
        RoomCase{
            "v1_page_cache_counts_as_room",
            Join({Proc,
                  V1,
                  {{Group1 + "memory.limit_in_bytes", "1073741824\n"},
                   {Group1 + "memory.usage_in_bytes", "1048576000\n"},
                   {Group1 + "memory.stat", "cache 943718400\ninactive_file 0\ntotal_inactive_file 943718400\n"}}}),
            {},
            924 * MiB},
        RoomCase{"v1_no_limit",
                 Join({Proc,
                       V1,
                       {{Group1 + "memory.limit_in_bytes", V1Unlimited},
                        {Group1 + "memory.usage_in_bytes", "629145600\n"},
                        {Top1 + "memory.limit_in_bytes", V1Unlimited},
                        {Top1 + "memory.usage_in_bytes", "8589934592\n"}}}),
                 {},
                 Available},
        RoomCase{"v1_the_least_of_group_and_process_limit",
                 Join({Proc,
                       V1,
                       {{Group1 + "memory.limit_in_bytes", "1073741824\n"},
                        {Group1 + "memory.usage_in_bytes", "629145600\n"}}}),
                 {1000 * MiB, std::nullopt},
                 1000 * MiB - VmSize},
        RoomCase{"v1_in_a_container",
                 Join({Proc,
                       {{"proc/self/cgroup", "4:memory:/docker/0f3a\n"},
                        {"proc/self/mountinfo",
                         "36 22 0:31 /docker/0f3a /sys/fs/cgroup/memory ro,nosuid - cgroup cgroup rw,memory\n"},
                        {Top1 + "memory.limit_in_bytes", "268435456\n"},
                        {Top1 + "memory.usage_in_bytes", "67108864\n"}}}),
                 {},
                 192 * MiB},
        RoomCase{"mount_point_with_a_blank",
                 Join({Proc,
                       {{"proc/self/cgroup", "0::/app\n"},
                        {"proc/self/mountinfo", "35 22 0:30 / /mnt/c\\040g rw - cgroup2 none rw\n"},
                        {"mnt/c g/app/memory.max", "104857600\n"},
                        {"mnt/c g/app/memory.current", "0\n"}}}),
                 {},
                 100 * MiB},
        RoomCase{"group_not_mounted",
                 Join({Proc,
                       {{"proc/self/cgroup", "0::/app\n"},
                        {"proc/self/mountinfo", "22 1 0:21 / / rw - ext4 /dev/sda1 rw\n"},
                        {"sys/fs/cgroup/app/memory.max", "104857600\n"},
                        {"sys/fs/cgroup/app/memory.current", "0\n"}}}),
                 {},
                 Available}),
    [](const testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

// A reader finds the process's groups once and reads again only what moves:
// what the groups use (and their limits), not where they are; a group's page
// cache only where its room without the cache is short of what is asked.
TEST(RoomReader, FindsTheGroupsOnceAndReadsTheirUseEachTime) {
  const fs::path root = fs::path(testing::TempDir()) / "memory_room_reader";
  fs::remove_all(root);
  const auto write = [&root](const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  };
  for (const auto& [path, text] : Join({Proc, V2})) write(path, text);
  write(Group2 + "memory.max", "524288000\n");
  write(Group2 + "memory.current", "503316480\n");
  write(Group2 + "memory.stat", "anon 62914560\ninactive_file 419430400\n");
  write(Parent2 + "memory.max", "max\n");
  write(Parent2 + "memory.current", "8589934592\n");
  const ui::RoomReader reader(root);
  EXPECT_EQ(reader.Room({}), 420 * MiB);
  EXPECT_EQ(reader.Room({}, 10 * MiB), 20 * MiB);  // 20 MiB left without the cache is enough to know of

  // Where the process's group is, read once: its use, read each time.
  fs::remove(root / "proc/self/cgroup");
  fs::remove(root / "proc/self/mountinfo");
  write(Group2 + "memory.current", "104857600\n");
  write(Group2 + "memory.stat", "anon 104857600\ninactive_file 0\n");
  EXPECT_EQ(reader.Room({}), 400 * MiB);
  // A process limit brings in its status; MemAvailable alone once no limit is in force.
  EXPECT_EQ(reader.Room({4000 * MiB, std::nullopt}), 400 * MiB);
  EXPECT_EQ(reader.Room({1000 * MiB, std::nullopt}), 1000 * MiB - VmSize);
  EXPECT_EQ(ui::RoomReader(root).Room({}), Available);
  fs::remove_all(root);
}

std::uint64_t MemAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::uint64_t kilobytes = 0;
  while (meminfo >> name >> kilobytes && name != "MemAvailable:") meminfo.ignore(1 << 10, '\n');
  return kilobytes * 1024;
}

// This machine's own files, whatever its group: some room, and never more
// than the system has available, with or without this process's own limits.
// Other programs change that figure between two reads, so each room is held
// to the larger of a read just before and just after it, with a little slack
// for a change that came and went between them.
TEST(RoomOfThisProcess, IsKnownAndWithinWhatIsAvailable) {
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "with this process's limits" : "without limits");
    const std::uint64_t before = MemAvailable();
    const auto room = ui::MemoryRoom("/", own ? ui::OwnLimits() : ui::ProcessLimits{});
    const std::uint64_t after = MemAvailable();
    ASSERT_TRUE(room.has_value());
    EXPECT_GT(*room, 0U);
    EXPECT_LE(*room, std::max(before, after) + 64 * MiB);
  }
}

}  // namespace
