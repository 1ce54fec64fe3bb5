// How the step box reads its text as a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace step {

// The integer that Text spells, or nothing. Accepted: leading spaces, one
// optional "+" or "-", then decimal digits, or hexadecimal digits after "$",
// "x", "X", "0x" or "0X"; nothing may follow, and the number must fit in
// std::int32_t ("-$80000000" does, "$80000000" does not).
std::optional<std::int32_t> ReadInteger(std::u16string_view Text);

}  // namespace step
