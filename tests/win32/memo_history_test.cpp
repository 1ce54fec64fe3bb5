// The text area's history in a real TForm1: at the end of its budget, clicks
// on a text long enough that three of them pass the budget, of which the two
// latest stay undoable and the oldest goes, with the typing before it; and an
// undo asked for while the control is still taking a message. Needs a
// display, so program_test.sh runs it under Wine.
#include "edit_history/edit_history.h"
#include "ui/win32/uMain.h"
#include "ui/win32/uMain_ids.h"
#include "ui/win32/wide.h"

#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A real window of the program, the one the test works in.
class Window : public testing::Test {
 protected:
  void SetUp() override {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    form = std::make_unique<TForm1>(GetModuleHandleW(nullptr));
    ASSERT_NE(form->Handle(), nullptr);
    Form1 = form.get();
    memo = GetDlgItem(form->Handle(), IDC_MMTEXT);
  }
  void TearDown() override { Form1 = nullptr; }

  std::unique_ptr<TForm1> form;
  HWND memo = nullptr;
};

using HistoryBudget = Window;
using HistoryInFlight = Window;

TEST_F(HistoryBudget, KeepsTheTwoLatestClicksOfALongText) {
  // A click keeps the text before and after it, 4 bytes a unit: three such
  // steps pass the budget, two do not.
  const std::size_t units = EditHistoryBudgetBytes / 12 + 1000;
  std::wstring text;
  while (text.size() < units) text += L"Съешь же ещё этих мягких булок\r\n";
  SetWindowTextW(memo, text.c_str());
  SendMessageW(memo, EM_SETSEL, 0, 0);
  SendMessageW(memo, WM_CHAR, L'ж', 0);  // a step older than every click

  std::vector<std::wstring> texts{win32::WindowText(memo)};
  for (int click = 0; click < 3; ++click) {
    form->ShiftText(true, 1);
    texts.push_back(win32::WindowText(memo));
    ASSERT_NE(texts.back(), texts[texts.size() - 2]);
  }
  const bool first = SendMessageW(memo, WM_UNDO, 0, 0) != 0;
  const bool second = SendMessageW(memo, WM_UNDO, 0, 0) != 0;
  const bool third = SendMessageW(memo, WM_UNDO, 0, 0) != 0;
  EXPECT_TRUE(first && second) << "the two latest clicks are undone";
  EXPECT_FALSE(third) << "nothing before them";
  EXPECT_TRUE(win32::WindowText(memo) == texts[1]) << "the text after the first click";
}

// The control's own undo character, sent without Ctrl held (as a program or
// an input method may): the EDIT asks itself to undo while it takes the
// character, and that undo must neither act on a text about to be recorded
// nor be recorded as typing.
TEST_F(HistoryInFlight, AnUndoAskedWhileAMessageIsTakenChangesNothing) {
  SetWindowTextW(memo, L"0abcd");
  SendMessageW(memo, EM_SETSEL, 1, 5);
  SendMessageW(memo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"X"));
  ASSERT_TRUE(win32::WindowText(memo) == L"0X");
  SendMessageW(memo, WM_CHAR, 0x1A, 0);
  EXPECT_TRUE(win32::WindowText(memo) == L"0X") << "the character's own undo";
  SendMessageW(memo, WM_UNDO, 0, 0);
  EXPECT_TRUE(win32::WindowText(memo) == L"0abcd") << "the replacement undone";
  SendMessageW(memo, WM_UNDO, 0, 0);
  EXPECT_TRUE(win32::WindowText(memo) == L"0abcd") << "nothing before it";
}

}  // namespace
