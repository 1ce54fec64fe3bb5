// What a click of either window goes by: the step box's limits, the direction
// a button's Tag gives, when the click shows a busy cursor, and whether the
// memory it needs can be had.
#pragma once

#include "shift/shift.h"
#include "step/step_box.h"

#include <cstdint>
#include <string_view>

namespace step {

// The window's step box holds exactly the steps that the shift accepts.
inline constexpr Limits StepLimits{shift::MinStep, shift::MaxStep, 1};

// A button's Tag: forward when its low 8 bits are not all zero (btEncode's 1),
// backward when they are (btDecode's 0).
constexpr bool EncodeOf(std::int64_t Tag) { return (Tag & 0xFF) != 0; }

// What the error box says when a click cannot have the memory it needs: the
// text is then left exactly as it was.
inline constexpr std::string_view TextTooLargeMessage = "Текст слишком велик, чтобы его сдвинуть.";

// Whether a click whose peak holds Copies copies of a text of Length UTF-16
// units (each with its terminating null) fits in Available bytes.
constexpr bool ClickFits(std::int64_t Length, int Copies, std::uint64_t Available) {
  if (Length < 0 || Copies <= 0) return true;
  const std::uint64_t units = static_cast<std::uint64_t>(Length) + 1;
  return units <= Available / static_cast<std::uint64_t>(Copies) / sizeof(char16_t);
}

// Texts at least this long (in UTF-16 code units) show a busy cursor while they are shifted.
inline constexpr std::int64_t BusyTextLength = 100'000;

}  // namespace step
