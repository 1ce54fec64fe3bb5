// An input method's result in the step box of a real TForm1: judged as typed
// text is, before the control inserts it itself without a WM_CHAR. The
// result is made through the input-method API of the box's own context, as
// an input method completes a composition. Needs a display, so
// program_test.sh runs it under Wine. In the text area, the result is one
// step of its history.
#include "ui/win32/uMain.h"
#include "ui/win32/uMain_ids.h"
#include "ui/win32/wide.h"

#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <imm.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

void Settle() {
  MSG message;
  for (int i = 0; i < 20; ++i) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
}

std::uintptr_t Refusals(HWND box) { return reinterpret_cast<std::uintptr_t>(GetPropW(box, L"Bukvosdvig.Refusals")); }

struct Case {
  const char* name;
  std::wstring result;
  std::wstring text;
  std::uintptr_t refusals;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class InputMethod : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
  }
};

TEST_P(InputMethod, ResultIsJudgedAsTyping) {
  TForm1 form(GetModuleHandleW(nullptr));
  ASSERT_NE(form.Handle(), nullptr);
  ShowWindow(form.Handle(), SW_SHOW);
  SetForegroundWindow(form.Handle());
  const HWND box = GetDlgItem(form.Handle(), IDC_SEN);
  SetFocus(box);
  SendMessageW(box, EM_SETSEL, 1, 1);  // after the 1
  Settle();
  ASSERT_EQ(GetFocus(), box);

  const HIMC context = ImmGetContext(box);
  ASSERT_NE(context, nullptr);
  std::wstring result = GetParam().result;  // the API takes a pointer it may write through
  const auto bytes = static_cast<DWORD>(result.size() * sizeof(wchar_t));
  ASSERT_TRUE(ImmSetCompositionStringW(context, SCS_SETSTR, result.data(), bytes, nullptr, 0));
  ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
  ImmReleaseContext(box, context);
  Settle();

  EXPECT_EQ(win32::WindowText(box), GetParam().text);
  EXPECT_EQ(Refusals(box), GetParam().refusals);
}

INSTANTIATE_TEST_SUITE_P(Results, InputMethod,
                         testing::Values(Case{"Digit", L"2", L"12", 0}, Case{"Letter", L"a", L"1", 1},
                                         Case{"Kana", L"\u3042", L"1", 1}, Case{"DigitThenLetter", L"2a", L"1", 1}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// In the text area a composition's result is one step of the history, after
// the typing before it.
TEST(InputMethodInTheTextArea, ResultIsOneStepOfTheHistory) {
  TForm1 form(GetModuleHandleW(nullptr));
  ASSERT_NE(form.Handle(), nullptr);
  ShowWindow(form.Handle(), SW_SHOW);
  SetForegroundWindow(form.Handle());
  const HWND memo = GetDlgItem(form.Handle(), IDC_MMTEXT);
  SetWindowTextW(memo, L"ab");
  SetFocus(memo);
  SendMessageW(memo, EM_SETSEL, 2, 2);
  Settle();
  ASSERT_EQ(GetFocus(), memo);
  SendMessageW(memo, WM_CHAR, L'x', 0);

  const HIMC context = ImmGetContext(memo);
  ASSERT_NE(context, nullptr);
  std::wstring result = L"\u65E5\u672C";
  ASSERT_TRUE(ImmSetCompositionStringW(context, SCS_SETSTR, result.data(),
                                       static_cast<DWORD>(result.size() * sizeof(wchar_t)), nullptr, 0));
  ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
  ImmReleaseContext(memo, context);
  Settle();
  ASSERT_EQ(win32::WindowText(memo), L"abx\u65E5\u672C");

  SendMessageW(memo, WM_UNDO, 0, 0);
  EXPECT_EQ(win32::WindowText(memo), L"abx");
  SendMessageW(memo, WM_UNDO, 0, 0);
  EXPECT_EQ(win32::WindowText(memo), L"ab");
}

}  // namespace
