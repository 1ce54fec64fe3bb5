// How much memory a click can have here, as the system's files say: Linux's
// /proc and the process's control group.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

namespace ui {

// The process's soft limits on its address space and its data, which are
// what an allocation meets; nothing where there is none.
struct ProcessLimits {
  std::optional<std::uint64_t> AddressSpace;
  std::optional<std::uint64_t> Data;
};
ProcessLimits OwnLimits();

// The least of the memory the system has available (MemAvailable, which
// counts the caches it can drop), the room under Limits (against VmSize and
// VmData), and the room under the limit of the process's control group and of
// each group above it: cgroup v2 memory.max, or v1 memory.limit_in_bytes where
// the memory controller is still v1, less what the group uses, its inactive
// file cache counted as room. Read from the files under Root ("/" for this
// machine's); nothing where none of them can be read.
std::optional<std::uint64_t> MemoryRoom(const std::filesystem::path& Root, const ProcessLimits& Limits);

// MemoryRoom with its files found once, for a room read at every click: the
// process's group and those above it are looked up when the reader is made,
// and only the groups that had a limit then are read again. With no limit
// in force, a room is /proc/meminfo alone; /proc/self/status is read only
// under a limit of the process's own; and a group's page cache only where
// the room under its limit, without the cache, is less than `Enough`, the
// most that the caller needs to know of (the room returned is then at least
// that, not necessarily all there is).
class RoomReader {
 public:
  explicit RoomReader(const std::filesystem::path& Root);
  std::optional<std::uint64_t> Room(const ProcessLimits& Limits,
                                    std::uint64_t Enough = std::numeric_limits<std::uint64_t>::max()) const;

 private:
  // A group's files: its limit, what it uses, and its memory.stat with the
  // name of the inactive page cache there.
  struct Level {
    std::filesystem::path limit;
    std::filesystem::path used;
    std::filesystem::path stat;
    const char* cache;
  };
  std::filesystem::path meminfo_;
  std::filesystem::path status_;
  std::vector<Level> levels_;
};

}  // namespace ui
