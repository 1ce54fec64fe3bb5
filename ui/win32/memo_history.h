// The text area's undo history in the Win32 window: the EDIT control stays
// (its look, input methods, accessibility), and every change it goes through
// reaches an EditHistory (edit_history/), told from what the control holds
// before and after each message that may change its text. Undo and redo are
// the history's, applied to the control as the edits they are; the
// control's own single undo level is never used. A change that went by
// unrecorded clears the history, so that no undo can write a wrong text.
#pragma once

#include "edit_history/edit_history.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class MemoHistory {
 public:
  explicit MemoHistory(std::size_t budgetBytes = EditHistoryBudgetBytes) : history_(budgetBytes) {}

  void Attach(HWND edit) { edit_ = edit; }

  // The control's message, passed on to it; a change it makes is recorded.
  LRESULT Pass(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The control's EN_CHANGE and EN_ERRSPACE, which its owner hears of.
  // A notice that comes with no edit the history knows of clears it, unless
  // it came with a key or a click that left the text as it was.
  void Changed();
  void OutOfSpace() { outOfSpace_ = true; }

  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  // Whether a step was undone or redone: none where there is none, where the
  // control holds another text than the step takes away (the history is then
  // emptied), or while the control is still taking a message.
  bool Undo();
  bool Redo();

  // Ctrl+Backspace: the selection, or else the word before the caret and
  // the blanks after it (IsBlank's), deleted as one step.
  void DeleteWordBefore();

  // The area's context menu at `where` (WM_CONTEXTMENU's point; -1, -1 for
  // the keyboard's, at the caret): the system's edit menu, in the system's
  // wording and language, with Redo after Undo and both the history's.
  void ShowMenu(LPARAM where);

  // While one lives, the window changes the text itself: nothing is told
  // from the control's changes, and the window records what it keeps.
  class Own {
   public:
    explicit Own(MemoHistory& memo) : memo_(memo) {
      ++memo_.own_;
      memo_.outOfSpace_ = false;
    }
    ~Own() { --memo_.own_; }
    Own(const Own&) = delete;
    Own& operator=(const Own&) = delete;
    // Whether the control said it could not grow since this began.
    bool OutOfSpace() const { return memo_.outOfSpace_; }

   private:
    MemoHistory& memo_;
  };

  // A click that the control took: the whole text before and after it.
  void RecordClick(std::u16string before, std::u16string after);

 private:
  // The selection and the length of the text, which every key and click is
  // watched by.
  struct Place {
    DWORD start = 0;
    DWORD end = 0;
    std::size_t length = 0;
  };
  // What the control held before a message, enough to tell its change.
  struct Before {
    DWORD start = 0;  // the selection
    DWORD end = 0;
    std::size_t length = 0;
    std::size_t from = 0;   // where `around` starts
    std::u16string around;  // the selection and two units either side
    std::uint64_t changes = 0;
  };
  // `typed`: the character a message types, whose replacement of an empty
  // selection needs nothing read from the text, before or after.
  // `toLineEnd`: for Ctrl+Delete, the rest of the caret's line as well.
  Before Snapshot(wchar_t typed = 0, bool toLineEnd = false) const;
  Place Where() const;
  // A key or a click that may move the caret and that no edit comes with:
  // any move of the caret or the selection, and any press of a mouse button,
  // ends the typing step; a change notice heard meanwhile clears the history
  // unless the text stayed as it was.
  LRESULT Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // `read` over the control's text, in its own buffer where it lends it.
  template <typename Read>
  auto Reading(Read&& read) const;
  // Whether the control holds `text` at `at`, read in place.
  bool Holds(std::size_t at, std::u16string_view text) const;
  // Where the word before `caret` starts, with the blanks after it.
  std::size_t WordStart(std::size_t caret) const;
  // `action`'s answer; false, and the history emptied, when memory for it
  // could not be had: the control and its text go on without the history.
  template <typename Action>
  bool Safely(Action&& action);
  TextHolds HeldText() const;  // Holds, for the history's own check before a step
  // Records the change since `before` as one edit of `kind`, or clears the
  // history when it is not one replacement the history can tell.
  void Settle(const Before& before, EditKind kind, wchar_t typed = 0);
  bool Apply(const Edit& edit);  // whether the control took it
  void Run(UINT_PTR command);    // a command of the context menu
  std::u16string Slice(std::size_t from, std::size_t to) const;
  std::size_t Length() const;
  void Selection(DWORD& start, DWORD& end) const;

  EditHistory history_;
  HWND edit_ = nullptr;
  int own_ = 0;             // Own guards alive
  int passing_ = 0;         // messages being passed on, nested
  bool composing_ = false;  // an input method's composition is open
  Before composition_;      // the text as the composition found it
  bool outOfSpace_ = false;
  int watching_ = 0;             // keys and clicks being watched, nested
  std::uint64_t changes_ = 0;    // EN_CHANGE heard
  std::uint64_t noticed_ = 0;    // EN_CHANGE heard while watching
  DWORD caretStart_ = MAXDWORD;  // the selection the last recorded change left
  DWORD caretEnd_ = MAXDWORD;
};
