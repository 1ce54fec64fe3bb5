/*
 * Converts by hand between UTF-8 and UTF-16, one code point per pass of each loop, and replaces
 * nothing and reports no errors.
 */
#include "support/utf8.h"

#include <cstddef>
#include <cstdint>

namespace unicode {

std::u16string Utf16(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length, and the mask drops its marker bits: for D0 90, 0xD0 & 0x1F
    // is 0x10, and (0x10 << 6) | 0x10 is U+0410.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? lead : lead & (0x7FU >> length);
    for (int k = 1; k < length && i + k < utf8.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3FU);
    i += length;
    if (code < 0x10000) {
      out += static_cast<char16_t>(code);
    } else {
      // Beyond U+FFFF a surrogate pair is needed: U+1F600 leaves 0xF600, which gives D83D and
      // DE00.
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
  }
  return out;
}

std::string Utf8(std::u16string_view utf16) {
  std::string out;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    std::uint32_t code = utf16[i];
    // Joining a pair also steps i past its second half. A high surrogate at the very end has no
    // partner and takes the three-byte form.
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < utf16.size())
      code = 0x10000 + ((code - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace unicode
