/*
 * Turns the step box's text into a bounded step and filters what may be typed into it. Readings go
 * through `ReadInteger`; `Stepped` and `CorrectionOnLeaving` then bring the number within the
 * limits through `Bounded`, while `ValueOf` hands it on as read. `MayBeTyped` judges single
 * characters, so text it lets through need not be a number.
 */
#include "step/step_box.h"

#include "step/step_text.h"

#include <algorithm>
#include <array>

namespace step {
namespace {

// The C0 and C1 control characters and DEL: what Enter, Tab, Backspace and
// Delete type on the various platforms.
constexpr bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

constexpr bool IsEnter(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

std::int32_t ValueOf(std::u16string_view Text, const Limits& limits) {
  return ReadInteger(Text).value_or(limits.MinValue);
}

std::int32_t Bounded(std::int64_t Value, const Limits& limits) {
  // `std::clamp` requires its lower bound not to exceed the upper one; the inner `std::max`
  // ensures that when the limits cross.
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(Value, limits.MinValue, std::max(limits.MinValue, limits.MaxValue)));
}

std::int32_t Stepped(std::u16string_view Text, int steps, const Limits& limits) {
  // The sum is formed in 64 bits, so that a large reading or step count reaches `Bounded` without
  // overflowing.
  return Bounded(std::int64_t{ValueOf(Text, limits)} + std::int64_t{steps} * limits.Increment, limits);
}

std::optional<std::int32_t> CorrectionOnLeaving(std::u16string_view Text, const Limits& limits) {
  const auto value = ReadInteger(Text);
  if (!value) return std::nullopt;
  const std::int32_t bounded = Bounded(*value, limits);
  if (bounded == *value) return std::nullopt;
  return bounded;
}

bool ActsOn(ControlCharacters kind, char16_t C) {
  if (!IsControl(C)) return false;
  if (kind == ControlCharacters::NeverInserted) return true;
  constexpr std::array<char16_t, 6> Win32EditActsOn{u'\b', 0x01, 0x03, 0x16, 0x18, 0x1A};
  return std::find(Win32EditActsOn.begin(), Win32EditActsOn.end(), C) != Win32EditActsOn.end();
}

bool MayBeTyped(std::u16string_view Typed, std::u16string_view DecimalSeparator, ControlCharacters kind) {
  return std::all_of(Typed.begin(), Typed.end(), [DecimalSeparator, kind](char16_t c) {
    // Enter is tested apart because `ActsOn` accepts CR and LF for `NeverInserted`.
    return ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || ActsOn(kind, c) ||
            DecimalSeparator.find(c) != std::u16string_view::npos) &&
           !IsEnter(c);
  });
}

}  // namespace step
