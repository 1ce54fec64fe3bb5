// The letter shift's rules written a second time, plainly and independently
// of the library, for the property test and the fuzz target to check it by.
#pragma once

#include "shift/shift.h"

#include <string>

namespace reference {

inline bool IsLetter(char16_t c) { return c >= shift::UpperFirst && c <= shift::LowerLast; }
inline bool IsUpper(char16_t c) { return c >= shift::UpperFirst && c <= shift::UpperLast; }

// The text without the code units 0..32 at either end.
inline std::u16string Trim(const std::u16string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && text[first] <= 32) ++first;
  while (last > first && text[last - 1] <= 32) --last;
  return text.substr(first, last - first);
}

}  // namespace reference
