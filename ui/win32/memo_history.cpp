#include "ui/win32/memo_history.h"

#include "ui/win32/ime_result.h"
#include "ui/win32/memo_text.h"
#include "ui/win32/wide.h"

// After windows.h, which it builds on.
#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// What kind of edit a message makes, should it change the text; nothing for
// a message that never does.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a window message as Win32 hands it over
std::optional<EditKind> KindOf(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_CHAR:
      if (wParam == VK_BACK) return EditKind::Deleting;
      // Ctrl+V and Ctrl+X paste and cut.
      if (wParam == 0x16 || wParam == 0x18) return EditKind::Other;
      return EditKind::Typing;
    case WM_IME_CHAR:
      return EditKind::Typing;
    case WM_KEYDOWN:
      // Delete; with Shift a cut, and Shift+Insert a paste. The other keys
      // act through WM_CHAR, or move the caret.
      if (wParam == VK_DELETE) return GetKeyState(VK_SHIFT) < 0 ? EditKind::Other : EditKind::Deleting;
      if (wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0) return EditKind::Other;
      return std::nullopt;
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case EM_REPLACESEL:
    case WM_IME_COMPOSITION:
      return EditKind::Other;
    default:
      return std::nullopt;
  }
}

std::int64_t Now() { return static_cast<std::int64_t>(GetTickCount64()); }

// The system's edit menu, whose items are named by the messages they send.
HMENU SystemEditMenu() {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return nullptr;
  if (const HMENU menu = LoadMenuW(user32, MAKEINTRESOURCEW(1))) return menu;
  return LoadMenuW(user32, L"EDITMENU");
}

// Redo, which the system's edit menu lacks, in the user's language where
// the program knows it.
const wchar_t* RedoCaption() {
  switch (PRIMARYLANGID(GetUserDefaultUILanguage())) {
    case LANG_RUSSIAN:
      return L"&Повторить";
    case LANG_GERMAN:
      return L"&Wiederholen";
    default:
      return L"&Redo";
  }
}

constexpr UINT_PTR RedoCommand = 0x7F00;

struct Item {
  UINT_PTR command;
  std::array<UINT, 2> system;  // the ids the system's menu may give it
  const wchar_t* fallback;
  bool enabled = false;
};

// The item's caption: the system menu's, Redo's own, or else the English one.
std::wstring CaptionOf(HMENU system, const Item& item) {
  if (item.command == RedoCommand) return RedoCaption();
  for (const UINT id : item.system) {
    std::array<wchar_t, 128> text{};
    if (system && GetMenuStringW(system, id, text.data(), static_cast<int>(text.size()), MF_BYCOMMAND) > 0)
      return text.data();
  }
  return item.fallback;
}

// The program's edit menu, with the system's captions where it has them.
HMENU EditMenu(const std::array<Item, 7>& items) {
  const HMENU system = SystemEditMenu();
  const HMENU systemPopup = system ? GetSubMenu(system, 0) : nullptr;
  const HMENU menu = CreatePopupMenu();
  for (const Item& item : items) {
    AppendMenuW(menu, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), item.command,
                CaptionOf(systemPopup, item).c_str());
    if (item.command == RedoCommand || item.command == WM_CLEAR) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  if (system) DestroyMenu(system);
  return menu;
}

}  // namespace

std::size_t MemoHistory::Length() const { return static_cast<std::size_t>(GetWindowTextLengthW(edit_)); }

void MemoHistory::Selection(DWORD& start, DWORD& end) const {
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
}

std::u16string MemoHistory::Slice(std::size_t from, std::size_t to) const {
  // A multi-line EDIT lends its own buffer: a few units of a long text are
  // read without copying the whole of it.
  if (auto* const buffer = reinterpret_cast<HLOCAL>(SendMessageW(edit_, EM_GETHANDLE, 0, 0))) {
    if (const auto* text = static_cast<const char16_t*>(LocalLock(buffer))) {
      std::u16string slice(text + from, text + to);
      LocalUnlock(buffer);
      return slice;
    }
  }
  const std::wstring whole = win32::WindowText(edit_);
  return std::u16string(win32::View(whole).substr(from, to - from));
}

TextHolds MemoHistory::HeldText() const {
  return [this](std::size_t at, std::u16string_view text) { return Holds(at, text); };
}

bool MemoHistory::Holds(std::size_t at, std::u16string_view text) const {
  const std::size_t length = Length();
  if (at > length || text.size() > length - at) return false;
  if (auto* const buffer = reinterpret_cast<HLOCAL>(SendMessageW(edit_, EM_GETHANDLE, 0, 0))) {
    if (const auto* whole = static_cast<const char16_t*>(LocalLock(buffer))) {
      const bool holds = std::u16string_view(whole + at, text.size()) == text;
      LocalUnlock(buffer);
      return holds;
    }
  }
  const std::wstring whole = win32::WindowText(edit_);
  return win32::View(whole).substr(at, text.size()) == text;
}

MemoHistory::Before MemoHistory::Snapshot(wchar_t typed, bool toLineEnd) const {
  Before before;
  Selection(before.start, before.end);
  before.length = Length();
  before.from = before.start >= 2 ? before.start - 2 : 0;
  std::size_t to = std::size_t{before.end} + 2;
  if (toLineEnd) {
    // Ctrl+Delete takes the rest of a word or of the line at once.
    const auto line = static_cast<WPARAM>(SendMessageW(edit_, EM_LINEFROMCHAR, before.end, 0));
    const auto lineStart = static_cast<std::size_t>(SendMessageW(edit_, EM_LINEINDEX, line, 0));
    const auto lineLength = static_cast<std::size_t>(SendMessageW(edit_, EM_LINELENGTH, lineStart, 0));
    to = std::max(to, lineStart + lineLength + 2);
  }
  if (typed == 0 || before.start != before.end) before.around = Slice(before.from, std::min(before.length, to));
  before.changes = changes_;
  return before;
}

LRESULT MemoHistory::Pass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (own_ > 0 || passing_ > 0) return DefSubclassProc(window, message, wParam, lParam);
  switch (message) {
    case WM_SETTEXT: {
      // A multi-line EDIT says nothing of a text set whole from outside.
      const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      history_.Clear();
      return result;
    }
    case WM_KILLFOCUS:
      history_.EndStep();
      break;
    case WM_IME_STARTCOMPOSITION:
      // The composition's text comes and goes in the control until it ends,
      // and the text it leaves is one step.
      composition_ = Snapshot();
      composing_ = true;
      break;
    case WM_IME_COMPOSITION:
      if ((lParam & GCS_RESULTSTR) != 0) {
        // The result goes in as one replacement of the selection, whichever
        // way the control would have taken it (at once, or a WM_CHAR a unit).
        const std::wstring text = win32::CompositionResult(window);
        SendMessageW(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
        return (lParam & ~win32::ImeResultParts) == 0 ? 0
                                                      : Pass(window, message, wParam, lParam & ~win32::ImeResultParts);
      }
      break;
    case WM_IME_ENDCOMPOSITION: {
      const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      if (composing_) {
        composing_ = false;
        if (changes_ != composition_.changes) Settle(composition_, EditKind::Other);
      }
      return result;
    }
    default:
      break;
  }
  const std::optional<EditKind> kind = KindOf(message, wParam);
  if (!kind || composing_) return DefSubclassProc(window, message, wParam, lParam);
  // A typed key, the most frequent of these, reads nothing of a long text.
  const wchar_t typed = *kind == EditKind::Typing && wParam >= 0x20 ? static_cast<wchar_t>(wParam) : 0;
  const bool wordAfter = message == WM_KEYDOWN && wParam == VK_DELETE && GetKeyState(VK_CONTROL) < 0;
  const Before before = Snapshot(typed, wordAfter);
  ++passing_;
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  --passing_;
  if (changes_ != before.changes) Settle(before, *kind, typed);
  return result;
}

void MemoHistory::Changed() {
  ++changes_;
  if (own_ == 0 && passing_ == 0 && !composing_) history_.Clear();
}

void MemoHistory::Settle(const Before& before, EditKind kind, wchar_t typed) {
  if (before.start != caretStart_ || before.end != caretEnd_) history_.EndStep();
  DWORD start = 0;
  DWORD end = 0;
  Selection(start, end);
  const std::size_t length = Length();
  const std::size_t selected = before.end - before.start;
  std::optional<Edit> edit;
  if (start >= before.start && end >= before.start && length + selected == before.length + (end - before.start)) {
    // The selection replaced by what now ends at the caret: typing, a paste, a cut.
    const bool one = typed != 0 && end == before.start + 1;
    edit = Edit{before.start, selected == 0 ? u"" : before.around.substr(before.start - before.from, selected),
                one ? std::u16string(1, static_cast<char16_t>(typed)) : Slice(before.start, end)};
  } else if (selected == 0 && start == end && start < before.start && before.start - start <= 2 &&
             before.length - length == before.start - start) {
    // BackSpace: a character, a surrogate pair or a line break before the caret.
    edit = Edit{start, before.around.substr(start - before.from, before.start - start), u""};
  } else if (selected == 0 && start == end && start == before.start && length < before.length &&
             start + (before.length - length) <= before.from + before.around.size()) {
    // Delete: the same after it, or with Ctrl the rest of a word or line.
    edit = Edit{start, before.around.substr(start - before.from, before.length - length), u""};
  }
  if (!edit) {
    history_.Clear();
  } else if (edit->removed != edit->inserted) {
    history_.Record(std::move(*edit), kind, Now());
  }
  caretStart_ = start;
  caretEnd_ = end;
}

void MemoHistory::Apply(const Edit& edit) {
  const Own own(*this);
  const std::size_t length = Length();
  bool took = false;
  if (edit.offset == 0 && edit.removed.size() == length) {
    // A whole text, as a click's: shown from its start as the click shows its own.
    took = win32::ReplaceText(edit_, edit.inserted);
  } else {
    const auto from = static_cast<WPARAM>(edit.offset);
    SendMessageW(edit_, EM_SETSEL, from, static_cast<LPARAM>(edit.offset + edit.removed.size()));
    SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(edit.inserted.c_str()));
    SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
    took = Length() == length - edit.removed.size() + edit.inserted.size();
  }
  // A control that could not take the edit holds a text the history does not know.
  if (!took || own.OutOfSpace()) history_.Clear();
  Selection(caretStart_, caretEnd_);
}

// Not while a message or a composition is on its way through the control:
// what it is about to record was read from the text before the undo.
void MemoHistory::Undo() {
  if (passing_ > 0 || composing_) return;
  if (const std::optional<Edit> edit = history_.Undo(HeldText())) Apply(*edit);
}

void MemoHistory::Redo() {
  if (passing_ > 0 || composing_) return;
  if (const std::optional<Edit> edit = history_.Redo(HeldText())) Apply(*edit);
}

void MemoHistory::RecordClick(std::u16string before, std::u16string after) {
  try {
    history_.Record(Edit{0, std::move(before), std::move(after)}, EditKind::Click, Now());
  } catch (const std::bad_alloc&) {
    // The text changed all the same: no step may be undone across it.
    history_.Clear();
  }
  Selection(caretStart_, caretEnd_);
}

void MemoHistory::DeleteWordBefore() {
  DWORD start = 0;
  DWORD end = 0;
  Selection(start, end);
  if (start == end) {
    // Back over the blanks before the caret, then over the word before them.
    const std::u16string before = Slice(0, start);
    std::size_t at = before.size();
    while (at > 0 && std::iswspace(before[at - 1])) --at;
    while (at > 0 && !std::iswspace(before[at - 1])) --at;
    if (at == start) return;
    SendMessageW(edit_, EM_SETSEL, at, static_cast<LPARAM>(start));
  }
  SendMessageW(edit_, WM_CLEAR, 0, 0);
}

void MemoHistory::ShowMenu(LPARAM where) {
  POINT point{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
  DWORD start = 0;
  DWORD end = 0;
  Selection(start, end);
  if (where == -1) {
    // From the keyboard: at the caret.
    const LRESULT at = SendMessageW(edit_, EM_POSFROMCHAR, end, 0);
    point = POINT{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    ClientToScreen(edit_, &point);
  }
  const std::size_t length = Length();
  const bool selection = start != end;
  const bool editable = (GetWindowLongPtrW(edit_, GWL_STYLE) & ES_READONLY) == 0;
  const bool pastable = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
  const std::array<Item, 7> items{{{WM_UNDO, {EM_UNDO, WM_UNDO}, L"&Undo", editable && CanUndo()},
                                   {RedoCommand, {0, 0}, nullptr, editable && CanRedo()},
                                   {WM_CUT, {WM_CUT, WM_CUT}, L"Cu&t", editable && selection},
                                   {WM_COPY, {WM_COPY, WM_COPY}, L"&Copy", selection},
                                   {WM_PASTE, {WM_PASTE, WM_PASTE}, L"&Paste", editable && pastable},
                                   {WM_CLEAR, {WM_CLEAR, WM_CLEAR}, L"&Delete", editable && selection},
                                   {EM_SETSEL, {EM_SETSEL, EM_SETSEL}, L"Select &All", start != 0 || end != length}}};
  const HMENU menu = EditMenu(items);
  SetFocus(edit_);
  const auto chosen = static_cast<UINT_PTR>(
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, 0, edit_, nullptr));
  DestroyMenu(menu);
  Run(chosen);
}

void MemoHistory::Run(UINT_PTR command) {
  switch (command) {
    case WM_UNDO:
      Undo();
      break;
    case RedoCommand:
      Redo();
      break;
    case EM_SETSEL:
      SendMessageW(edit_, EM_SETSEL, 0, -1);
      break;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
      SendMessageW(edit_, static_cast<UINT>(command), 0, 0);
      break;
    default:
      break;
  }
}
