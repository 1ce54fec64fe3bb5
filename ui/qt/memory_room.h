// How much memory a click can have here, as the system reports it.
#pragma once

#include <cstdint>
#include <optional>

namespace ui {

// The least of the memory the system has available (which counts the caches
// it can drop) and the room left under the process's address-space and data
// limits, in bytes. Nothing where none of them can be read.
std::optional<std::uint64_t> MemoryRoom();

}  // namespace ui
