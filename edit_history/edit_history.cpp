/*
 * Keeps the steps in one deque that done_ splits in two: the steps before it are in the text, the
 * rest can be redone. Recording either grows the last step or cuts off the redo part, appends and
 * then trims the oldest steps to the budget. Undo and redo check the text through the caller's
 * callback and only move done_, so the caller must apply the returned edit before it uses the
 * history again.
 */
#include "edit_history/edit_history.h"

#include <algorithm>
#include <utility>

namespace {

Edit Copy(const EditView& view) {
  return Edit{view.offset, std::u16string(view.removed), std::u16string(view.inserted)};
}

}  // namespace

bool ApplyEdit(std::u16string& text, const Edit& edit) {
  // The offset is tested first because compare throws when it lies past the end; a removed text
  // that runs over the end just compares unequal.
  if (edit.offset > text.size() || text.compare(edit.offset, edit.removed.size(), edit.removed) != 0) return false;
  text.replace(edit.offset, edit.removed.size(), edit.inserted);
  return true;
}

TextHolds HeldIn(const std::u16string& text) {
  return [&text](std::size_t offset, std::u16string_view part) {
    return offset <= text.size() && std::u16string_view(text).substr(offset, part.size()) == part;
  };
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0' || c == u'\u3000' ||
         (c >= u'\u2000' && c <= u'\u200A');
}

bool StartsWord(char16_t before, std::u16string_view text) {
  return IsBlank(before) && !text.empty() && !IsBlank(text.front());
}

EditHistory::EditHistory(std::size_t budgetBytes) : budget_(budgetBytes) {}

std::size_t EditHistory::StepBytes(const Edit& edit) {
  return (edit.removed.size() + edit.inserted.size()) * sizeof(char16_t) + sizeof(Step);
}

bool EditHistory::Joins(const Edit& edit, EditKind kind, std::int64_t timeMs) const {
  if (ended_ || done_ == 0) return false;
  const Step& last = steps_[done_ - 1];
  // A pause of exactly 500 ms still joins, 501 does not, and a time earlier than the last edit's
  // starts a new step.
  if (last.kind != kind || timeMs - last.lastMs > EditJoinPauseMs || timeMs < last.lastMs) return false;
  const Edit& step = last.edit;
  switch (kind) {
    case EditKind::Typing:
      // A step at offset 10 that inserted two units is continued only at 12. The empty test must
      // come before back(), which needs at least one unit.
      return edit.removed.empty() && !edit.inserted.empty() && edit.offset == step.offset + step.inserted.size() &&
             !(step.inserted.empty() || StartsWord(step.inserted.back(), edit.inserted));
    case EditKind::Deleting:
      // Delete keeps removing at the step's offset, while BackSpace ends where the step begins:
      // after a step at 7, one unit removed at 6 gives 6 + 1 == 7.
      return edit.inserted.empty() && step.inserted.empty() && !edit.removed.empty() &&
             (edit.offset == step.offset || edit.offset + edit.removed.size() == step.offset);
    case EditKind::Other:
    case EditKind::Click:
      break;
  }
  return false;
}

void EditHistory::Record(Edit edit, EditKind kind, std::int64_t timeMs) {
  if (Joins(edit, kind, timeMs)) {
    Step& last = steps_[done_ - 1];
    // The step's old size leaves the total here and its new size enters after the merge, so bytes_
    // stays the exact sum.
    bytes_ -= StepBytes(last.edit);
    if (kind == EditKind::Typing) {
      last.edit.inserted += edit.inserted;
    } else if (edit.offset == last.edit.offset) {  // Delete: the text after the run
      last.edit.removed += edit.removed;
    } else {  // BackSpace: the text before it
      // BackSpace removes backwards, so the newer text goes in front: "c" at 2, then "b" at 1,
      // becomes "bc" at 1.
      edit.removed += last.edit.removed;
      last.edit.removed = std::move(edit.removed);
      last.edit.offset = edit.offset;
    }
    last.lastMs = timeMs;
    bytes_ += StepBytes(last.edit);
  } else {
    DropAfterDone();
    bytes_ += StepBytes(edit);
    // Must run before the push, while the size is still the new step's index: 3 dropped and 4 kept
    // give 7.
    if (kind == EditKind::Click) clicks_.push_back(dropped_ + steps_.size());
    steps_.push_back(Step{std::move(edit), kind, timeMs, ++serials_});
    done_ = steps_.size();
  }
  ended_ = kind == EditKind::Other || kind == EditKind::Click;
  DropBeyondBudget();
}

void EditHistory::EndStep() { ended_ = true; }

bool EditHistory::Holds(const TextHolds& holds, std::size_t offset, std::u16string_view removed) {
  if (holds(offset, removed)) return true;
  Clear();
  return false;
}

std::optional<EditView> EditHistory::UndoInPlace(const TextHolds& holds) {
  // Set even when nothing can be undone. An edit after an undo therefore never joins, and Record
  // always reaches the branch that discards the redo steps.
  ended_ = true;
  if (!CanUndo()) return std::nullopt;
  // The step taken back: what it put in goes, what it took away comes back.
  const Edit& step = steps_[done_ - 1].edit;
  if (!Holds(holds, step.offset, step.inserted)) return std::nullopt;
  --done_;
  return EditView{step.offset, step.inserted, step.removed};
}

std::optional<EditView> EditHistory::RedoInPlace(const TextHolds& holds) {
  ended_ = true;
  if (!CanRedo()) return std::nullopt;
  const Edit& step = steps_[done_].edit;
  if (!Holds(holds, step.offset, step.removed)) return std::nullopt;
  ++done_;
  return EditView{step.offset, step.removed, step.inserted};
}

std::optional<Edit> EditHistory::Undo(const TextHolds& holds) {
  const std::optional<EditView> view = UndoInPlace(holds);
  return view ? std::optional<Edit>(Copy(*view)) : std::nullopt;
}

std::optional<Edit> EditHistory::Redo(const TextHolds& holds) {
  const std::optional<EditView> view = RedoInPlace(holds);
  return view ? std::optional<Edit>(Copy(*view)) : std::nullopt;
}

std::optional<EditView> EditHistory::Latest() const {
  if (!CanUndo()) return std::nullopt;
  const Edit& step = steps_[done_ - 1].edit;
  return EditView{step.offset, step.removed, step.inserted};
}

bool EditHistory::Keeps(std::uint64_t serial) const {
  // Serials grow from the oldest step kept to the latest.
  const auto at = std::lower_bound(steps_.begin(), steps_.end(), serial,
                                   [](const Step& step, std::uint64_t wanted) { return step.serial < wanted; });
  // For a serial that is gone the search may land on a later step, hence the equality test.
  return at != steps_.end() && at->serial == serial;
}

// dropped_ and serials_ run on, so later clicks still count consistently and old serials never
// match a new step.
void EditHistory::Clear() {
  steps_.clear();
  clicks_.clear();
  done_ = 0;
  bytes_ = 0;
  ended_ = true;
}

void EditHistory::DropAfterDone() {
  while (steps_.size() > done_) {
    bytes_ -= StepBytes(steps_.back().edit);
    steps_.pop_back();
  }
  while (!clicks_.empty() && clicks_.back() >= dropped_ + steps_.size()) clicks_.pop_back();
}

void EditHistory::DropBeyondBudget() {
  // The latest step stays whatever it holds, and so do the two latest clicks
  // with every step after the older of them, as long as those steps without
  // the two clicks' texts fit the budget: a click on a text larger than the
  // budget can still be undone, but pastes after it cannot grow the history
  // without end.
  while (bytes_ > budget_ && steps_.size() > 1) {
    // With clicks 4 and 9 this is 4; with no click it lies past the last step, so only the loop's
    // size test spares the latest one.
    const std::size_t protectedFrom = clicks_.size() >= 2 ? clicks_[clicks_.size() - 2]
                                      : clicks_.empty()   ? dropped_ + steps_.size()
                                                          : clicks_.back();
    if (dropped_ >= protectedFrom) {
      std::size_t clickBytes = 0;
      for (std::size_t i = clicks_.size() >= 2 ? clicks_.size() - 2 : 0; i < clicks_.size(); ++i)
        clickBytes += StepBytes(steps_[clicks_[i] - dropped_].edit);
      // With a budget of 64, clicks of 50 and 40 and other steps of 30, 120 - 90 fits and trimming
      // stops; with other steps of 70 the older click goes too.
      if (bytes_ - clickBytes <= budget_) break;
    }
    bytes_ -= StepBytes(steps_.front().edit);
    steps_.pop_front();
    ++dropped_;
    // Cannot fall below zero: Record calls this with every kept step done, and the loop leaves at
    // least one.
    --done_;
    if (!clicks_.empty() && clicks_.front() < dropped_) clicks_.pop_front();
  }
}
