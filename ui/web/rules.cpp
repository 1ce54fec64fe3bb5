// The rules of shift/ and step/ as the page's script calls them: plain C
// functions over numbers and over UTF-16 text that the script writes
// straight into this module's memory, so that nothing of the rules is written
// twice. A click shifts the text where the script put it, without a copy.
#include "shift/shift.h"
#include "step/click.h"
#include "step/step_box.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::u16string_view View(const char16_t* text, std::uint32_t units) { return {text, units}; }

// What the last ShiftInPlace kept of its text.
std::uint32_t kept = 0;
// What the last CorrectionOnLeaving would write back.
std::int32_t corrected = 0;

}  // namespace

extern "C" {

// Room for `units` code units of text, or null when the module's memory
// cannot grow to hold them: the click that asked is then refused.
// NOLINTNEXTLINE(cppcoreguidelines-no-malloc): the script frees it through FreeText
char16_t* TextBuffer(std::uint32_t units) { return static_cast<char16_t*>(std::malloc(sizeof(char16_t) * units)); }

// NOLINTNEXTLINE(cppcoreguidelines-no-malloc): what TextBuffer gave
void FreeText(char16_t* text) { std::free(text); }

// Trims the text and shifts what is kept where it lies; returns the offset of
// the first code unit kept, and KeptLength() how many were kept.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the script's one call passes them by name
std::uint32_t ShiftInPlace(char16_t* text, std::uint32_t units, std::int32_t encode, std::int32_t step) {
  const std::u16string_view all = View(text, units);
  const std::u16string_view trimmed = shift::Trimmed(all);
  const auto first = static_cast<std::uint32_t>(trimmed.data() - all.data());
  kept = static_cast<std::uint32_t>(trimmed.size());
  shift::ShiftLettersTo(trimmed, encode != 0, step, text + first);
  return first;
}

std::uint32_t KeptLength() { return kept; }

// StepError's message (UTF-8, ending in a zero byte), or null for a step it accepts.
const char* StepErrorOf(std::int32_t step) {
  static std::string message;
  const std::optional<std::string> error = shift::StepError(step);
  if (!error) return nullptr;
  message = *error;
  return message.c_str();
}

const char* TextTooLargeMessage() { return step::TextTooLargeMessage.data(); }
std::uint32_t TextTooLargeMessageLength() { return static_cast<std::uint32_t>(step::TextTooLargeMessage.size()); }

std::int32_t EncodeOf(std::int32_t tag) { return step::EncodeOf(tag) ? 1 : 0; }

std::int32_t MinValue() { return step::StepLimits.MinValue; }
std::int32_t MaxValue() { return step::StepLimits.MaxValue; }
std::int32_t Increment() { return step::StepLimits.Increment; }
std::int32_t RepeatDelayMs() { return step::RepeatDelayMs; }
std::int32_t RepeatIntervalMs() { return step::RepeatIntervalMs; }
std::int32_t BusyTextLength() { return static_cast<std::int32_t>(step::BusyTextLength); }

std::int32_t ValueOf(const char16_t* text, std::uint32_t units) {
  return step::ValueOf(View(text, units), step::StepLimits);
}

std::int32_t Stepped(const char16_t* text, std::uint32_t units, std::int32_t steps) {
  return step::Stepped(View(text, units), steps, step::StepLimits);
}

// Whether leaving the box with this text writes a number back into it;
// CorrectedValue() is that number.
std::int32_t CorrectionOnLeaving(const char16_t* text, std::uint32_t units) {
  const std::optional<std::int32_t> value = step::CorrectionOnLeaving(View(text, units), step::StepLimits);
  if (value) corrected = *value;
  return value ? 1 : 0;
}

std::int32_t CorrectedValue() { return corrected; }

// A browser's text field never inserts a control character: it acts on each
// key that types one or ignores it, as Qt's line edit does.
std::int32_t MayBeTyped(const char16_t* typed, std::uint32_t units, const char16_t* separator,
                        std::uint32_t separatorUnits) {
  return step::MayBeTyped(View(typed, units), View(separator, separatorUnits), step::ControlCharacters::NeverInserted)
             ? 1
             : 0;
}

}  // extern "C"
