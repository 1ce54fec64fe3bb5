/*
 * Parses a whole string as a signed 32-bit number in one pass from left to right: spaces, sign,
 * base mark, digits. Any character that does not fit, a trailing space included, makes the result
 * empty rather than a partial number.
 */
#include "step/step_text.h"

namespace step {
namespace {

constexpr int NoDigit = -1;

constexpr int DigitValue(char16_t c, int base) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (base == 16 && c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (base == 16 && c >= u'A' && c <= u'F') return c - u'A' + 10;
  return NoDigit;
}

constexpr bool IsHexMark(char16_t c) { return c == u'$' || c == u'x' || c == u'X'; }

}  // namespace

std::optional<std::int32_t> ReadInteger(std::u16string_view Text) {
  std::size_t at = Text.find_first_not_of(u' ');
  if (at == std::u16string_view::npos) return std::nullopt;

  bool negative = false;
  if (Text[at] == u'+' || Text[at] == u'-') {
    negative = Text[at] == u'-';
    ++at;
  }

  int base = 10;
  if (at < Text.size() && IsHexMark(Text[at])) {
    base = 16;
    // Needs the "x" after the zero, so a lone "0" stays a decimal digit.
    ++at;
  } else if (at + 1 < Text.size() && Text[at] == u'0' && (Text[at + 1] == u'x' || Text[at + 1] == u'X')) {
    base = 16;
    at += 2;
  }
  // A sign or a base mark without digits, such as "-" or "0x", is no number.
  if (at == Text.size()) return std::nullopt;

  // The magnitude of INT32_MIN is one more than INT32_MAX.
  const std::int64_t limit = negative ? std::int64_t{INT32_MAX} + 1 : INT32_MAX;
  std::int64_t magnitude = 0;
  for (; at < Text.size(); ++at) {
    const int digit = DigitValue(Text[at], base);
    if (digit == NoDigit) return std::nullopt;
    magnitude = magnitude * base + digit;
    // Checking after each digit keeps `magnitude` at 2^31 or less before the next multiplication,
    // so a long digit string cannot overflow the 64 bits.
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace step
