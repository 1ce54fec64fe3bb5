// The error box of ShiftText for a step out of range, in a real TForm1: the
// platform's message box with the error icon, caption "Error", the message
// and one OK button, closed by Enter, Esc or the button, and the text area
// left as it was; and the same box, saying the text is too large to shift,
// when the text area cannot take the result, with the text and its whole
// history kept. Needs a display, so
// program_test.sh runs it under Wine.
#include "step/click.h"
#include "ui/win32/uMain.h"
#include "ui/win32/uMain_ids.h"
#include "ui/win32/wide.h"

#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

enum class Closer { Enter, Escape, OkButton };

// What the timer found in the box while it was open.
struct Seen {
  bool open = false;
  std::wstring caption;
  std::vector<std::wstring> buttons;
  std::vector<std::wstring> texts;
  bool icon = false;
};

Closer closer = Closer::Enter;
Seen seen;

void Press(WORD key) {
  INPUT input[2]{};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = key;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
}

BOOL CALLBACK Look(HWND child, LPARAM /*unused*/) {
  std::wstring className(32, L'\0');
  className.resize(static_cast<std::size_t>(GetClassNameW(child, className.data(), 32)));
  const auto style = GetWindowLongPtrW(child, GWL_STYLE);
  if (className == L"Button") seen.buttons.push_back(win32::WindowText(child));
  if (className == L"Static" && (style & SS_TYPEMASK) == SS_ICON) seen.icon = true;
  if (className == L"Static" && (style & SS_TYPEMASK) != SS_ICON && !win32::WindowText(child).empty())
    seen.texts.push_back(win32::WindowText(child));
  return TRUE;
}

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  std::wstring className(32, L'\0');
  className.resize(static_cast<std::size_t>(GetClassNameW(window, className.data(), 32)));
  if (className == L"#32770" && IsWindowVisible(window) && window != Form1->Handle()) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Runs inside the box's own message loop.
void CALLBACK WhileOpen(HWND /*unused*/, UINT /*unused*/, UINT_PTR timer, DWORD /*unused*/) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  KillTimer(nullptr, timer);
  seen.open = true;
  seen.caption = win32::WindowText(box);
  EnumChildWindows(box, Look, 0);
  SetForegroundWindow(box);
  switch (closer) {
    case Closer::Enter:
      Press(VK_RETURN);
      break;
    case Closer::Escape:
      Press(VK_ESCAPE);
      break;
    case Closer::OkButton:
      SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
      break;
  }
}

struct Case {
  const char* name;
  std::int32_t step;
  Closer closer;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ErrorBox : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
  }
};

// Each form quits the message loop as it goes; a quit left in the queue
// would close the next test's box at once.
void DropTheQuit() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Shows the form as the program does, with Text in its text area, which it gives.
HWND Shown(TForm1& form, const std::wstring& Text) {
  Form1 = &form;
  ShowWindow(form.Handle(), SW_SHOW);
  const HWND memo = GetDlgItem(form.Handle(), IDC_MMTEXT);
  SetWindowTextW(memo, Text.c_str());
  return memo;
}

// ShiftText forward by Step, while a timer notes in `seen` what the box it
// opens shows and closes it by How; returns once the box is closed.
void ShiftWhileWatched(TForm1& form, std::int32_t Step, Closer How) {
  seen = {};
  closer = How;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, WhileOpen);
  form.ShiftText(true, Step);
  KillTimer(nullptr, timer);
  Form1 = nullptr;
}

TEST_P(ErrorBox, ShowsTheMessageAndLeavesTheTextAsItWas) {
  DropTheQuit();
  TForm1 form(GetModuleHandleW(nullptr));
  ASSERT_NE(form.Handle(), nullptr);
  const std::wstring blanks = L"  \r\n Абв \r\n";
  const HWND memo = Shown(form, blanks);

  ShiftWhileWatched(form, GetParam().step, GetParam().closer);

  ASSERT_TRUE(seen.open);
  EXPECT_EQ(seen.caption, L"Error");
  EXPECT_TRUE(seen.icon);
  EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(seen.texts, std::vector<std::wstring>{L"Значение шага должно быть от 1 до 31!"});
  EXPECT_EQ(win32::WindowText(memo), blanks);
}

INSTANTIATE_TEST_SUITE_P(Steps, ErrorBox,
                         testing::Values(Case{"ZeroClosedByEnter", 0, Closer::Enter},
                                         Case{"ThirtyTwoClosedByEsc", 32, Closer::Escape},
                                         Case{"MinusOneClosedByOk", -1, Closer::OkButton}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A text area that cannot take the whole result (here: held to one
// character): the click is refused before it starts, so that the text stays,
// its one undo level too, and the box says the text is too large to shift.
TEST(TooLargeText, IsLeftAsItWasWithItsUndoAndTheBoxSaysSo) {
  DropTheQuit();
  TForm1 form(GetModuleHandleW(nullptr));
  ASSERT_NE(form.Handle(), nullptr);
  const std::wstring earlier = L"Абв";
  const std::wstring text = L"Абв где\r\nЁжз";
  const HWND memo = Shown(form, earlier);
  // The user's last change, which Ctrl+Z would take back.
  SendMessageW(memo, EM_SETSEL, 0, -1);
  SendMessageW(memo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(memo, EM_SETLIMITTEXT, 1, 0);

  ShiftWhileWatched(form, 1, Closer::Enter);

  ASSERT_TRUE(seen.open);
  EXPECT_EQ(seen.caption, L"Error");
  EXPECT_TRUE(seen.icon);
  EXPECT_EQ(seen.texts, std::vector<std::wstring>{win32::FromUtf8(step::TextTooLargeMessage)});
  EXPECT_EQ(win32::WindowText(memo), text);
  EXPECT_TRUE(SendMessageW(memo, EM_CANUNDO, 0, 0));
  SendMessageW(memo, EM_SETLIMITTEXT, 0, 0);  // the undo, too, would be held to one character
  SendMessageW(memo, EM_UNDO, 0, 0);
  EXPECT_EQ(win32::WindowText(memo), earlier);
}

// A text area that takes the new text and then says it ran out of space
// (EN_ERRSPACE), as a control can that grew only part of what it needed.
LRESULT CALLBACK OutOfSpaceAfterReplacing(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                          DWORD_PTR /*data*/) {
  const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
  if (message == EM_REPLACESEL)
    SendMessageW(GetParent(edit), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), EN_ERRSPACE),
                 reinterpret_cast<LPARAM>(edit));
  return result;
}

// Whether the text before goes back is decided by what the control holds,
// not by its length: a text that the trim does not shorten is as long shifted.
TEST(TooLargeText, GoesBackWhenTheControlTookTheNewTextOfTheSameLength) {
  DropTheQuit();
  TForm1 form(GetModuleHandleW(nullptr));
  ASSERT_NE(form.Handle(), nullptr);
  const std::wstring text = L"Абв где\r\nЁжз";
  const HWND memo = Shown(form, text);
  ASSERT_TRUE(SetWindowSubclass(memo, OutOfSpaceAfterReplacing, 2, 0));

  ShiftWhileWatched(form, 1, Closer::Enter);

  ASSERT_TRUE(seen.open);
  EXPECT_EQ(seen.texts, std::vector<std::wstring>{win32::FromUtf8(step::TextTooLargeMessage)});
  EXPECT_EQ(win32::WindowText(memo), text);
  RemoveWindowSubclass(memo, OutOfSpaceAfterReplacing, 2);
}

// A text area that runs out of memory inside the replacement and keeps its
// text, as a control does that cannot grow.
LRESULT CALLBACK OutOfSpaceInsteadOfReplacing(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                              DWORD_PTR /*data*/) {
  if (message != EM_REPLACESEL) return DefSubclassProc(edit, message, wParam, lParam);
  SendMessageW(GetParent(edit), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), EN_ERRSPACE),
               reinterpret_cast<LPARAM>(edit));
  return 0;
}

struct Seam {
  const char* name;
  SUBCLASSPROC proc;
};

void PrintTo(const Seam& s, std::ostream* os) { *os << s.name; }

class FailedReplacement : public testing::TestWithParam<Seam> {};

// The click's step is added only once the control took the text: a
// replacement that fails leaves every step of the history before it.
TEST_P(FailedReplacement, LeavesTheWholeHistoryAsItWas) {
  DropTheQuit();
  TForm1 form(GetModuleHandleW(nullptr));
  ASSERT_NE(form.Handle(), nullptr);
  const HWND memo = Shown(form, L"Абв");
  // Two steps: a text put in at the end, then a typed letter.
  SendMessageW(memo, EM_SETSEL, 3, 3);
  SendMessageW(memo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L" где"));
  SendMessageW(memo, WM_CHAR, L'ж', 0);
  ASSERT_EQ(win32::WindowText(memo), L"Абв гдеж");
  ASSERT_TRUE(SetWindowSubclass(memo, GetParam().proc, 2, 0));

  ShiftWhileWatched(form, 1, Closer::Enter);
  RemoveWindowSubclass(memo, GetParam().proc, 2);

  ASSERT_TRUE(seen.open);
  EXPECT_EQ(seen.texts, std::vector<std::wstring>{win32::FromUtf8(step::TextTooLargeMessage)});
  EXPECT_EQ(win32::WindowText(memo), L"Абв гдеж");
  std::vector<std::wstring> undone;
  for (int i = 0; i < 3; ++i) {
    SendMessageW(memo, WM_UNDO, 0, 0);
    undone.push_back(win32::WindowText(memo));
  }
  EXPECT_EQ(undone, (std::vector<std::wstring>{L"Абв где", L"Абв", L"Абв"}));
}

INSTANTIATE_TEST_SUITE_P(Seams, FailedReplacement,
                         testing::Values(Seam{"TookTheTextThenRanOut", OutOfSpaceAfterReplacing},
                                         Seam{"RanOutAndKeptItsText", OutOfSpaceInsteadOfReplacing}),
                         [](const testing::TestParamInfo<Seam>& info) { return std::string(info.param.name); });

}  // namespace
