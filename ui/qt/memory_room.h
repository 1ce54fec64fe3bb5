// How much memory a click can have here, as the system's files say: Linux's
// /proc and the process's control group.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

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

}  // namespace ui
