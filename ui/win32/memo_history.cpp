#include "ui/win32/memo_history.h"

#include "ui/win32/ime_result.h"
#include "ui/win32/memo_text.h"
#include "ui/win32/wide.h"

// After windows.h, which it builds on.
#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <array>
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

// The messages of a key or a click that may move the caret or the selection
// without an edit: the keys that do edit, and the typed characters, are
// those of KindOf.
constexpr bool MayMoveCaret(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_TIMER:  // the selection scrolled on while a drag is outside the area
    case EM_SETSEL:
      return true;
    default:
      return false;
  }
}

constexpr bool IsButtonPress(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_MBUTTONDOWN ||
         message == WM_RBUTTONDOWN;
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

// Whether a change notice between `before` and `after` left the text as it
// was. The control changes its text by replacing its selection, which leaves
// the caret collapsed at the end of what went in: with the length kept, an
// empty selection had nothing replaced, and a selection left anywhere else
// than at the end of the one before was not replaced at all (Wine's EDIT
// tells of Ctrl+A as a change).
template <typename Before, typename After>
constexpr bool KeptText(const Before& before, const After& after) {
  if (after.length != before.length) return false;
  return before.start == before.end || after.start != after.end || after.end != before.end;
}

std::size_t MemoHistory::Length() const { return static_cast<std::size_t>(GetWindowTextLengthW(edit_)); }

MemoHistory::Place MemoHistory::Where() const {
  Place now;
  Selection(now.start, now.end);
  now.length = Length();
  return now;
}

template <typename Read>
auto MemoHistory::Reading(Read&& read) const {
  // A multi-line EDIT lends its own buffer: a few units of a long text are
  // read without copying the whole of it.
  if (auto* const buffer = reinterpret_cast<HLOCAL>(SendMessageW(edit_, EM_GETHANDLE, 0, 0))) {
    if (const auto* text = static_cast<const char16_t*>(LocalLock(buffer))) {
      auto result = read(text);
      LocalUnlock(buffer);
      return result;
    }
  }
  const std::wstring whole = win32::WindowText(edit_);
  return read(win32::View(whole).data());
}

template <typename Action>
bool MemoHistory::Safely(Action&& action) {
  try {
    return action();
  } catch (const std::bad_alloc&) {
    history_.Clear();
    return false;
  }
}

void MemoHistory::Selection(DWORD& start, DWORD& end) const {
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
}

std::u16string MemoHistory::Slice(std::size_t from, std::size_t to) const {
  return Reading([from, to](const char16_t* text) { return std::u16string(text + from, text + to); });
}

TextHolds MemoHistory::HeldText() const {
  return [this](std::size_t at, std::u16string_view text) { return Holds(at, text); };
}

bool MemoHistory::Holds(std::size_t at, std::u16string_view text) const {
  const std::size_t length = Length();
  if (at > length || text.size() > length - at) return false;
  return Reading([at, text](const char16_t* whole) { return std::u16string_view(whole + at, text.size()) == text; });
}

std::size_t MemoHistory::WordStart(std::size_t caret) const {
  // Read back from the caret only as far as the word goes.
  return Reading([caret](const char16_t* text) {
    std::size_t at = caret;
    while (at > 0 && IsBlank(text[at - 1])) --at;
    while (at > 0 && !IsBlank(text[at - 1])) --at;
    return at;
  });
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
      // and the text it leaves is one step. Without the text as it found it,
      // the composition is heard as changes that went by unrecorded.
      composing_ = Safely([this] {
        composition_ = Snapshot();
        return true;
      });
      break;
    case WM_IME_COMPOSITION:
      if ((lParam & GCS_RESULTSTR) != 0) {
        // The result goes in as one replacement of the selection, whichever
        // way the control would have taken it (at once, or a WM_CHAR a unit).
        std::wstring text;
        if (!Safely([&text, window] {
              text = win32::CompositionResult(window);
              return true;
            }))
          break;
        SendMessageW(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
        return (lParam & ~win32::ImeResultParts) == 0 ? 0
                                                      : Pass(window, message, wParam, lParam & ~win32::ImeResultParts);
      }
      break;
    case WM_IME_ENDCOMPOSITION: {
      const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      if (composing_) {
        composing_ = false;
        if (changes_ != composition_.changes)
          Safely([this] {
            Settle(composition_, EditKind::Other);
            return true;
          });
      }
      return result;
    }
    default:
      break;
  }
  if (composing_) return DefSubclassProc(window, message, wParam, lParam);
  const std::optional<EditKind> kind = KindOf(message, wParam);
  if (!kind)
    return MayMoveCaret(message) ? Watch(window, message, wParam, lParam)
                                 : DefSubclassProc(window, message, wParam, lParam);
  // A typed key, the most frequent of these, reads nothing of a long text.
  const wchar_t typed = *kind == EditKind::Typing && wParam >= 0x20 ? static_cast<wchar_t>(wParam) : 0;
  const bool wordAfter = message == WM_KEYDOWN && wParam == VK_DELETE && GetKeyState(VK_CONTROL) < 0;
  // Without the text before it, the change goes by unrecorded, and the
  // history, emptied, starts again after it.
  std::optional<Before> before;
  Safely([&] {
    before = Snapshot(typed, wordAfter);
    return true;
  });
  ++passing_;
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  --passing_;
  if (!before) {
    Selection(caretStart_, caretEnd_);
  } else if (changes_ != before->changes) {
    Safely([&] {
      Settle(*before, *kind, typed);
      return true;
    });
  }
  return result;
}

LRESULT MemoHistory::Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const Place before = Where();
  const std::uint64_t noticed = noticed_;
  ++watching_;
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  --watching_;
  const Place after = Where();
  if (noticed_ != noticed && !KeptText(before, after)) history_.Clear();
  // Also a move that comes back to where the typing ended is a move.
  if (after.start != before.start || after.end != before.end || IsButtonPress(message)) history_.EndStep();
  caretStart_ = after.start;
  caretEnd_ = after.end;
  return result;
}

void MemoHistory::Changed() {
  ++changes_;
  if (own_ > 0 || passing_ > 0 || composing_) return;
  if (watching_ > 0) {
    ++noticed_;  // told from the text once the key or click is through
  } else {
    history_.Clear();
  }
}

void MemoHistory::Settle(const Before& before, EditKind kind, wchar_t typed) {
  if (before.start != caretStart_ || before.end != caretEnd_) history_.EndStep();
  DWORD start = 0;
  DWORD end = 0;
  Selection(start, end);
  const std::size_t length = Length();
  const std::size_t selected = before.end - before.start;
  std::optional<Edit> edit;
  if (KeptText(before, Place{start, end, length})) {
    edit = Edit{};  // a notice of no change
  } else if (start >= before.start && end >= before.start &&
             length + selected == before.length + (end - before.start)) {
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

bool MemoHistory::Apply(const Edit& edit) {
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
  took = took && !own.OutOfSpace();
  if (!took) history_.Clear();
  Selection(caretStart_, caretEnd_);
  return took;
}

// Not while a message or a composition is on its way through the control:
// what it is about to record was read from the text before the undo.
bool MemoHistory::Undo() {
  if (passing_ > 0 || composing_) return false;
  return Safely([this] {
    const std::optional<Edit> edit = history_.Undo(HeldText());
    return edit && Apply(*edit);
  });
}

bool MemoHistory::Redo() {
  if (passing_ > 0 || composing_) return false;
  return Safely([this] {
    const std::optional<Edit> edit = history_.Redo(HeldText());
    return edit && Apply(*edit);
  });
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
    const std::size_t at = WordStart(start);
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
    // From the keyboard: at the caret, wherever it is (EM_POSFROMCHAR knows
    // no place after the last character).
    point = POINT{};
    if (GetFocus() != edit_ || !GetCaretPos(&point)) {
      const LRESULT at = SendMessageW(edit_, EM_POSFROMCHAR, end, 0);
      if (at != -1) point = POINT{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    }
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
  HMENU menu = nullptr;
  if (!Safely([&menu, &items] {
        menu = EditMenu(items);
        return true;
      }))
    return;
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
