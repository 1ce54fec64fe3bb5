// The text area's undo history, shared by every window that keeps its own:
// a list of edits, each the text removed at an offset and the text put there
// instead (UTF-16 code units), grouped into steps the way desktop editors
// group them, and kept within a memory budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What the kept texts of a history may hold together (StepBytes of each step),
// the same in every window; the oldest steps go first when they would
// hold more.
inline constexpr std::size_t EditHistoryBudgetBytes = std::size_t{64} << 20;

// A pause in typing longer than this starts a new step: the delay the common
// web editors group typing by.
inline constexpr std::int64_t EditJoinPauseMs = 500;

struct Edit {  // replace `removed` at `offset` (UTF-16 code units) by `inserted`
  std::size_t offset = 0;
  std::u16string removed;
  std::u16string inserted;

  bool operator==(const Edit&) const = default;
};

// An Edit read in place, from texts that someone else keeps.
struct EditView {
  std::size_t offset = 0;
  std::u16string_view removed;
  std::u16string_view inserted;
};

// Other: a paste, a cut, a drop, input-method text, a clear, a word deleted at once.
enum class EditKind { Typing, Deleting, Other, Click };

// Applies `edit` to `text`, whose `removed` must be at `offset`; false, and
// `text` untouched, when it is not.
bool ApplyEdit(std::u16string& text, const Edit& edit);

// How a window lets the history read its text as it is now: whether it holds
// `text` at `offset` (UTF-16 code units).
using TextHolds = std::function<bool(std::size_t offset, std::u16string_view text)>;

// A TextHolds over a text held as a string; `text` must outlive it.
TextHolds HeldIn(const std::u16string& text);

// The blanks that end a word: spaces, tabs, line breaks (CR and LF, either
// way a window writes them) and the wide and no-break spaces.
bool IsBlank(char16_t c);

// Whether typing `text` after a step that ends with `before` starts a new
// word: a step of typing is a word and the blanks after it.
bool StartsWord(char16_t before, std::u16string_view text);

class EditHistory {
 public:
  explicit EditHistory(std::size_t budgetBytes = EditHistoryBudgetBytes);

  // One change the text already went through, at `timeMs` (a monotonic clock
  // of the window's). Typing joins the previous Typing step when it
  // continues it: inserted right after it with nothing removed, no caret
  // move in between (EndStep), no pause longer than EditJoinPauseMs, and no
  // new word begun (StartsWord). Deleting likewise joins a run of BackSpace
  // or of Delete presses. Other and Click are steps of their own. The steps
  // that an Undo left to redo go; so do the oldest steps beyond the budget,
  // but never the latest step, nor the two latest Click steps and the steps
  // after the older of them while those steps without the clicks' own texts
  // fit the budget.
  void Record(Edit edit, EditKind kind, std::int64_t timeMs);
  void EndStep();  // a caret move, a focus change: the next edit starts a new step

  // The change to apply to the text as it is now to go one step back (Undo)
  // or forward again (Redo), the history moved past it; none where there is no
  // step. Where the text, read through `holds`, no longer holds what the step
  // takes away (a change went by the history unrecorded), none either, and the
  // history is emptied: no step is ever applied to a text it does not know.
  std::optional<Edit> Undo(const TextHolds& holds);
  std::optional<Edit> Redo(const TextHolds& holds);
  // The same, the change read in the history's own texts, without a copy:
  // valid until the history next changes. For a window that shows a long
  // step otherwise than by writing it (a click's text kept in a document).
  std::optional<EditView> UndoInPlace(const TextHolds& holds);
  std::optional<EditView> RedoInPlace(const TextHolds& holds);
  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  void Clear();  // a change that was not recorded: nothing left to undo wrongly

  // What a step of `edit` is counted as holding against the budget: its two
  // texts and the step's own record.
  static std::size_t StepBytes(const Edit& edit);
  std::size_t Bytes() const { return bytes_; }     // of every step kept
  std::size_t UndoSteps() const { return done_; }  // Undo would take this many
  std::size_t RedoSteps() const { return steps_.size() - done_; }

  // Every step recorded gets a serial of its own, never given again, even
  // after a Clear: a window that keeps something for a step (a document to
  // show it by) asks by it whether the history still holds the step.
  std::uint64_t UndoSerial() const { return CanUndo() ? steps_[done_ - 1].serial : 0; }  // 0: none
  std::uint64_t RedoSerial() const { return CanRedo() ? steps_[done_].serial : 0; }
  bool Keeps(std::uint64_t serial) const;
  // The latest step done, read in the history's own texts, without a copy:
  // valid until the history next changes; none where there is no step.
  std::optional<EditView> Latest() const;

 private:
  struct Step {
    Edit edit;
    EditKind kind = EditKind::Other;
    std::int64_t lastMs = 0;  // of its latest edit
    std::uint64_t serial = 0;
  };

  bool Holds(const TextHolds& holds, std::size_t offset, std::u16string_view removed);
  bool Joins(const Edit& edit, EditKind kind, std::int64_t timeMs) const;
  void DropAfterDone();
  void DropBeyondBudget();

  std::size_t budget_;
  std::deque<Step> steps_;          // oldest first
  std::size_t done_ = 0;            // the steps before this one are in the text
  std::size_t bytes_ = 0;           // StepBytes of every step
  std::size_t dropped_ = 0;         // steps gone from the front, so that clicks_ counts from the first ever
  std::deque<std::size_t> clicks_;  // the Click steps, by that count
  bool ended_ = true;               // the next edit starts a step
  std::uint64_t serials_ = 0;       // the serial of the latest step recorded
};
