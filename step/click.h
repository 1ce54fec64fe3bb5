// What a click of either window goes by: the step box's limits, the direction
// a button's Tag gives, when the click shows a busy cursor, and what it says
// when the memory it needs cannot be had (step/click_memory.h).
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
// text is then left exactly as it was (UTF-8).
inline constexpr std::string_view TextTooLargeMessage =
    "Текст слишком велик, чтобы его сдвинуть: на это не хватит памяти. Текст не изменён.";

// Texts at least this long (in UTF-16 code units) show a busy cursor while they are shifted.
inline constexpr std::int64_t BusyTextLength = 100'000;

}  // namespace step
