#include "ui/qt/memory_room.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

namespace ui {

namespace {

namespace fs = std::filesystem;
using Bytes = std::optional<std::uint64_t>;

// A /proc or cgroup file, which reports its size as 0 and is read to its end.
std::string ReadAll(const fs::path& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The number after Key at the start of a line: "MemAvailable: 123 kB" in
// /proc, "inactive_file 123" in memory.stat; in bytes.
Bytes Field(const std::string& text, std::string_view key) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    std::string unit;
    std::uint64_t value = 0;
    if (!(words >> name >> value) || name != key) continue;
    return words >> unit && unit == "kB" ? value * 1024 : value;
  }
  return std::nullopt;
}

// A file holding one number; nothing for v2's "max" or no file.
Bytes Number(const fs::path& path) {
  std::ifstream file(path);
  std::uint64_t value = 0;
  if (file >> value) return value;
  return std::nullopt;
}

constexpr std::uint64_t Left(std::uint64_t limit, std::uint64_t used) { return limit > used ? limit - used : 0; }

void TakeLeast(Bytes& room, Bytes other) {
  if (other) room = std::min(room.value_or(*other), *other);
}

std::vector<std::string> Words(const std::string& line, char separator) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; std::getline(in, word, separator);) words.push_back(word);
  return words;
}

// A path of /proc/self/mountinfo, where a blank is written \040 and so on.
std::string Unescaped(std::string_view field) {
  std::string path;
  const auto octal = [field](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      path += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      path += field[i];
    }
  }
  return path;
}

// The folder of the process's memory control group under Root and the folder
// its hierarchy is mounted at, with whether it is v2; nothing when the
// process is in none or its hierarchy is not mounted.
struct Group {
  fs::path folder;
  fs::path top;
  bool v2;
};

// The process's path in its memory hierarchy, from /proc/self/cgroup's
// "ID:controllers:path" lines: v1's memory hierarchy if there is one, else
// v2's "0::path"; with whether it is v2.
std::optional<std::pair<std::string, bool>> GroupPath(const fs::path& Root) {
  std::optional<std::pair<std::string, bool>> found;
  std::istringstream groups(ReadAll(Root / "proc/self/cgroup"));
  for (std::string line; std::getline(groups, line);) {
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::vector<std::string> controllers = Words(line.substr(first + 1, second - first - 1), ',');
    if (std::find(controllers.begin(), controllers.end(), "memory") != controllers.end())
      return std::pair{line.substr(second + 1), false};
    if (line.compare(0, second + 1, "0::") == 0) found = std::pair{line.substr(second + 1), true};
  }
  return found;
}

std::optional<Group> OwnGroup(const fs::path& Root) {
  const auto found = GroupPath(Root);
  if (!found) return std::nullopt;
  const auto& [path, v2] = *found;

  // "ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS... - TYPE SOURCE SUPEROPTIONS".
  std::istringstream mounts(ReadAll(Root / "proc/self/mountinfo"));
  for (std::string line; std::getline(mounts, line);) {
    const std::vector<std::string> fields = Words(line, ' ');
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || fields.end() - dash < 4) continue;
    const std::string& type = dash[1];
    const std::vector<std::string> options = Words(dash[3], ',');
    const bool ours = v2 ? type == "cgroup2"
                         : type == "cgroup" && std::find(options.begin(), options.end(), "memory") != options.end();
    if (!ours) continue;
    // The mount shows the hierarchy from its root down; the process's path is from the hierarchy's root.
    const std::string mountRoot = Unescaped(fields[3]);
    std::string below = path;
    if (mountRoot != "/" && below.starts_with(mountRoot) &&
        (below.size() == mountRoot.size() || below[mountRoot.size()] == '/'))
      below.erase(0, mountRoot.size());
    const fs::path top = (Root / fs::path(Unescaped(fields[4])).relative_path()).lexically_normal();
    const fs::path inside = fs::path(below).relative_path();
    fs::path folder = inside.empty() ? top : (top / inside).lexically_normal();
    // A path that leads out of the mount (a group outside the process's namespace) is not followed.
    if (folder.lexically_relative(top).native().starts_with("..")) folder = top;
    return Group{folder, top, v2};
  }
  return std::nullopt;
}

// What v1 shows for a group without a limit, and anything near it, is none.
constexpr std::uint64_t NoLimit = std::uint64_t{1} << 60;

}  // namespace

ProcessLimits OwnLimits() {
#if __has_include(<sys/resource.h>)
  const auto soft = [](auto resource) -> Bytes {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return limit.rlim_cur;
  };
  return {soft(RLIMIT_AS), soft(RLIMIT_DATA)};
#else
  return {};
#endif
}

std::optional<std::uint64_t> MemoryRoom(const fs::path& Root, const ProcessLimits& Limits) {
  return RoomReader(Root).Room(Limits);
}

RoomReader::RoomReader(const fs::path& Root) : meminfo_(Root / "proc/meminfo"), status_(Root / "proc/self/status") {
  const auto group = OwnGroup(Root);
  if (!group) return;
  // The group and every group above it up to its hierarchy's root: a group's limit holds its children too.
  for (fs::path at = group->folder;; at = at.parent_path()) {
    Level level{at / (group->v2 ? "memory.max" : "memory.limit_in_bytes"),
                at / (group->v2 ? "memory.current" : "memory.usage_in_bytes"), at / "memory.stat",
                group->v2 ? "inactive_file" : "total_inactive_file"};
    const Bytes limit = Number(level.limit);
    if (limit && *limit < NoLimit && fs::exists(level.used)) levels_.push_back(std::move(level));
    if (at == group->top || !at.has_relative_path() || at == at.parent_path()) break;
  }
}

std::optional<std::uint64_t> RoomReader::Room(const ProcessLimits& Limits, std::uint64_t Enough) const {
  Bytes room = Field(ReadAll(meminfo_), "MemAvailable:");
  if (Limits.AddressSpace || Limits.Data) {
    const std::string status = ReadAll(status_);
    const auto under = [&status](Bytes limit, std::string_view field) -> Bytes {
      const Bytes used = Field(status, field);
      if (!limit || !used) return std::nullopt;
      return Left(*limit, *used);
    };
    TakeLeast(room, under(Limits.AddressSpace, "VmSize:"));
    TakeLeast(room, under(Limits.Data, "VmData:"));
  }
  for (const Level& level : levels_) {
    const Bytes limit = Number(level.limit);
    const Bytes used = Number(level.used);
    if (!limit || !used) continue;
    std::uint64_t left = Left(*limit, *used);
    // The kernel reclaims inactive page cache before it fails an allocation in the group.
    if (left < Enough) left = Left(*limit, Left(*used, Field(ReadAll(level.stat), level.cache).value_or(0)));
    TakeLeast(room, left);
  }
  return room;
}

}  // namespace ui
