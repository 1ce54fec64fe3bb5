// Whether a click has the memory it needs: what a click on a text of a given
// length needs at its peak, by each window's measured costs, against the room
// its window reads from its system.
#pragma once

#include <cstdint>
#include <optional>

namespace step {

// What a click of one window needs at its peak above what the window held
// before it: so many bytes per UTF-16 code unit of the text, and a fixed part
// for everything that does not grow with the text. Each window counts its
// own copies (its toolkit decides how many there are).
struct ClickCost {
  std::uint64_t BytesPerUnit;
  std::uint64_t FixedBytes;
};

// The Qt window: the text read out, the result, and the text area's new
// document for it beside the ones its undo history keeps. Measured at 10 M
// and 100 M code units (9.3 and 7.4 bytes of address space per unit at a
// first click, less at a later one, click_bench --memory), with about twice
// that as a margin.
inline constexpr ClickCost QtClickCost{16, std::uint64_t{64} << 20};

// The Win32 window: the text read out of the control, the result, the
// control's undo copy and its new buffer (2 bytes a unit each), and the
// control's line data. Measured at 10 M code units under Wine: 95 MiB of
// resident memory, 10 bytes a unit (bench/win32/click_memory.sh); 16 bytes a
// unit and 32 MiB leave about as much again (185 MiB at 10 M).
inline constexpr ClickCost Win32ClickCost{16, std::uint64_t{32} << 20};

// Whether a click on `units` code units fits in `room` bytes, the need
// saturating rather than wrapping; an unknown room does not refuse a click.
constexpr bool ClickFits(std::uint64_t units, std::optional<std::uint64_t> room, const ClickCost& cost) {
  if (!room) return true;
  return *room >= cost.FixedBytes && (*room - cost.FixedBytes) / cost.BytesPerUnit >= units;
}

}  // namespace step
