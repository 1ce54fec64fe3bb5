// The rules of the step box, shared by every window: what its text reads as,
// which typed text it takes, where the arrows move it and what leaving it
// writes back. The box's text is the truth; nothing here clamps a reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace step {

// How long a held spin button waits before it repeats, and how often it then repeats.
inline constexpr int RepeatDelayMs = 400;
inline constexpr int RepeatIntervalMs = 100;

struct Limits {
  std::int32_t MinValue = 0;
  std::int32_t MaxValue = 100;
  std::int32_t Increment = 1;
};

// The text read as a number; MinValue when it is not one. Not clamped.
std::int32_t ValueOf(std::u16string_view Text, const Limits& limits);

// Value held within MinValue..MaxValue (MinValue wins when the two cross).
std::int32_t Bounded(std::int64_t Value, const Limits& limits);

// The value that `steps` presses of an arrow give: the value read plus
// steps × Increment, held within the limits.
std::int32_t Stepped(std::u16string_view Text, int steps, const Limits& limits);

// What leaving the box writes back into it: the nearer bound for a number
// outside the limits, nothing for a number inside them or for a text that is
// not a number at all (that one stays as the user left it).
std::optional<std::int32_t> CorrectionOnLeaving(std::u16string_view Text, const Limits& limits);

// What an edit control does with a typed control character.
enum class ControlCharacters {
  // It acts on each or ignores it, never inserting one (Qt's line edit,
  // which judges key events).
  NeverInserted,
  // It acts on Backspace and Ctrl+A, C, V, X and Z itself and inserts any
  // other as text (a Win32 EDIT, which judges WM_CHAR: Ctrl+Backspace there
  // is a DEL character).
  Win32Edit,
};

// Whether the kind of edit acts on the control character C itself rather
// than inserting it; false for a character that is not a control character.
bool ActsOn(ControlCharacters kind, char16_t C);

// Whether typing `Typed` may go into the box: digits, "+", "-", the
// characters of the locale's decimal separator and the control characters
// the edit acts on, but not Enter (CR or LF), which the box refuses like a
// letter.
bool MayBeTyped(std::u16string_view Typed, std::u16string_view DecimalSeparator,
                ControlCharacters kind = ControlCharacters::NeverInserted);

}  // namespace step
