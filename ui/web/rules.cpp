// The rules of shift/, step/ and edit_history/ as the page's script calls
// them: plain C functions over numbers and over UTF-16 text that the script
// writes straight into this module's memory, so that nothing of the rules is
// written twice. A click shifts the text where the script put it, without a
// copy.
#include "edit_history/edit_history.h"
#include "shift/shift.h"
#include "step/click.h"
#include "step/step_box.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The script's own, an import of this module (rules_imports.js names it for
// the linker): whether the text of the field whose history is `history` holds
// the `units` code units at `text` from code unit `offset` on.
extern "C" std::int32_t FieldHolds(const EditHistory* history, std::uint32_t offset, const char16_t* text,
                                   std::uint32_t units);

namespace {

std::u16string_view View(const char16_t* text, std::uint32_t units) { return {text, units}; }

// How the history reads the text of the field it belongs to: through the
// script, which holds the text, so that undo and redo copy none of it here.
TextHolds HeldBy(const EditHistory* history) {
  return [history](std::size_t offset, std::u16string_view text) {
    return FieldHolds(history, static_cast<std::uint32_t>(offset), text.data(),
                      static_cast<std::uint32_t>(text.size())) != 0;
  };
}

// What the last ShiftInPlace kept of its text.
std::uint32_t kept = 0;
// What the last CorrectionOnLeaving would write back.
std::int32_t corrected = 0;

// The edit the last UndoEdit or RedoEdit gave, for the script to read.
std::optional<Edit> given;
// The texts of the click under way, kept for its step until RecordClick.
std::u16string clickBefore;
std::u16string clickAfter;

// Whether the module's memory has room for `units` more code units: this
// module is built without exceptions, so a string that cannot be had would
// end it, where a null from malloc lets the script refuse the step. The room
// tried stays with the allocator, for the strings made right after.
bool HasRoomFor(std::size_t units) {
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): only to ask, freed at once
  void* room = std::malloc(sizeof(char16_t) * units + 4096);
  if (room == nullptr) return false;
  std::free(room);  // NOLINT(cppcoreguidelines-no-malloc)
  return true;
}

EditKind KindOf(std::int32_t kind) {
  switch (kind) {
    case 0:
      return EditKind::Typing;
    case 1:
      return EditKind::Deleting;
    case 3:
      return EditKind::Click;
    default:
      return EditKind::Other;
  }
}

std::int64_t Ms(double timeMs) { return static_cast<std::int64_t>(timeMs); }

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

// ---- Each field's undo history: the page records every change of the
// field's text here and applies what Undo and Redo give.

// One for each field, as long as the page lives.
// NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the page's script holds it
EditHistory* NewHistory() { return new (std::nothrow) EditHistory(); }

// One change the field's text went through; kind 0 typing, 1 deleting, 2 any
// other, 3 a click. False, and the history emptied so that no undo can write
// a wrong text, when the memory cannot hold the change.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the script's one call passes them by name
std::int32_t RecordEdit(EditHistory* history, std::uint32_t offset, const char16_t* removed, std::uint32_t removedUnits,
                        const char16_t* inserted, std::uint32_t insertedUnits, std::int32_t kind, double timeMs) {
  if (!HasRoomFor(2 * (std::size_t{removedUnits} + insertedUnits))) {
    history->Clear();
    return 0;
  }
  history->Record(
      Edit{offset, std::u16string(View(removed, removedUnits)), std::u16string(View(inserted, insertedUnits))},
      KindOf(kind), Ms(timeMs));
  return 1;
}

void EndStep(EditHistory* history) { history->EndStep(); }
void ClearHistory(EditHistory* history) { history->Clear(); }
std::int32_t CanUndo(const EditHistory* history) { return history->CanUndo() ? 1 : 0; }
std::int32_t CanRedo(const EditHistory* history) { return history->CanRedo() ? 1 : 0; }
std::uint32_t HistoryBytes(const EditHistory* history) { return static_cast<std::uint32_t>(history->Bytes()); }
std::uint32_t HistoryBudgetBytes() { return static_cast<std::uint32_t>(EditHistoryBudgetBytes); }

// Whether there is a step to go back (or forward) that the field's text, read
// through the script's FieldHolds, still allows; GivenOffset() and the rest
// are then the edit to apply to the text as it is.
std::int32_t UndoEdit(EditHistory* history) {
  given = history->Undo(HeldBy(history));
  return given ? 1 : 0;
}

std::int32_t RedoEdit(EditHistory* history) {
  given = history->Redo(HeldBy(history));
  return given ? 1 : 0;
}

std::uint32_t GivenOffset() { return static_cast<std::uint32_t>(given->offset); }
const char16_t* GivenRemoved() { return given->removed.data(); }
std::uint32_t GivenRemovedLength() { return static_cast<std::uint32_t>(given->removed.size()); }
const char16_t* GivenInserted() { return given->inserted.data(); }
std::uint32_t GivenInsertedLength() { return static_cast<std::uint32_t>(given->inserted.size()); }

// A click's step holds the whole text before it and the whole text it gave.
// KeepClick takes the text before the shift (false when the memory cannot
// hold both copies, which refuses the click), KeepResult what the shift kept,
// and RecordClick makes them the step once the text area took the result.
void DropClick() {
  clickBefore = std::u16string();
  clickAfter = std::u16string();
}

std::int32_t KeepClick(const char16_t* text, std::uint32_t units) {
  DropClick();
  if (!HasRoomFor(2 * std::size_t{units})) return 0;
  clickBefore.assign(text, units);
  return 1;
}

void KeepResult(const char16_t* text, std::uint32_t units) { clickAfter.assign(text, units); }

void RecordClick(EditHistory* history, double timeMs) {
  history->Record(Edit{0, std::move(clickBefore), std::move(clickAfter)}, EditKind::Click, Ms(timeMs));
  DropClick();
}

// Whether the text holds a surrogate without its pair, which the script's
// UTF-16 decoder would turn into U+FFFD.
std::int32_t HasLoneSurrogate(const char16_t* text, std::uint32_t units) {
  const std::u16string_view view = View(text, units);
  for (std::size_t i = 0; i < view.size(); ++i) {
    const char16_t c = view[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < view.size() && view[i + 1] >= 0xDC00 && view[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return 1;
    }
  }
  return 0;
}

}  // extern "C"
