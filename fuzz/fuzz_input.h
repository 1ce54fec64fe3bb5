// Turning a fuzzer's bytes into the program's inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz {

// The bytes as UTF-16 code units in the machine's order; an odd last byte is dropped.
inline std::u16string Utf16(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / sizeof(char16_t), u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
  return text;
}

// Stops the process so that the fuzzer reports the input; kept under NDEBUG, unlike assert.
inline void Require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace fuzz
