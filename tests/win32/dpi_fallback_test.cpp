// The DPI functions' fallbacks for Windows 8.1 and 7, with the newer
// functions hidden by the seam (win32::UseDpiApiUpTo): each gives what the
// Windows 10 function gives at the system's DPI (the one DPI before 8.1), and
// the window laid out with them is the same. Run by program_test.sh under Wine
// at 96 and 144 dpi, in a prefix that calls itself Windows 7; needs a display.
#include "ui/win32/dpi.h"
#include "ui/win32/uMain.h"
#include "ui/win32/uMain_ids.h"

#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct Layout {
  std::vector<RECT> controls;
  RECT outer{};
};

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window's controls' places and its outer size, as the current functions make them.
Layout LayoutOfAWindow() {
  Layout layout;
  TForm1 form(GetModuleHandleW(nullptr));
  if (!form.Handle()) return layout;
  for (const int id :
       {IDC_PANEL1, IDC_MMTEXT, IDC_LABEL1, IDC_SEN, IDC_SEN_SPIN, IDC_LABEL2, IDC_BTENCODE, IDC_BTDECODE}) {
    RECT rect;
    GetWindowRect(GetDlgItem(form.Handle(), id), &rect);
    MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&rect), 2);
    layout.controls.push_back(rect);
  }
  RECT outer;
  GetWindowRect(form.Handle(), &outer);
  layout.outer = RECT{0, 0, outer.right - outer.left, outer.bottom - outer.top};
  return layout;
}

struct Row {
  const char* name;
  win32::DpiApi api;
};

class DpiFallback : public testing::TestWithParam<Row> {
 protected:
  static void SetUpTestSuite() {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    ASSERT_EQ(win32::CurrentDpiApi(), win32::DpiApi::Windows10) << "Wine has every function";
    windows10_ = LayoutOfAWindow();
  }
  void SetUp() override { win32::UseDpiApiUpTo(GetParam().api); }
  static Layout windows10_;
};

Layout DpiFallback::windows10_;

TEST_P(DpiFallback, SameAsWindows10AtTheSystemsDpi) {
  ASSERT_EQ(win32::CurrentDpiApi(), GetParam().api);
  const UINT dpi = win32::SystemDpi();
  const HWND desktop = GetDesktopWindow();
  EXPECT_EQ(win32::DpiOf(desktop), GetDpiForWindow(desktop));
  for (const int metric : {SM_CXICON, SM_CXSMICON, SM_CXEDGE, SM_CXVSCROLL})
    EXPECT_EQ(win32::SystemMetricAt(metric, dpi), GetSystemMetricsForDpi(metric, dpi)) << "metric " << metric;
  constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT fallback{0, 0, 400, 300};
  win32::AdjustForDpi(fallback, style, 0, dpi);
  RECT real{0, 0, 400, 300};
  AdjustWindowRectExForDpi(&real, style, FALSE, 0, dpi);
  EXPECT_TRUE(fallback == real);
}

TEST_P(DpiFallback, ScalesTheSystemsSizesToAnotherDpi) {
  const UINT dpi = 2 * win32::SystemDpi();
  EXPECT_EQ(win32::SystemMetricAt(SM_CXVSCROLL, dpi), 2 * GetSystemMetrics(SM_CXVSCROLL));
  RECT at{0, 0, 400, 300};
  win32::AdjustForDpi(at, WS_OVERLAPPEDWINDOW, 0, dpi);
  RECT system{0, 0, 400, 300};
  AdjustWindowRectEx(&system, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(at.top, 2 * system.top);
  EXPECT_EQ(at.right - 400, 2 * (system.right - 400));
}

TEST_P(DpiFallback, TheWindowIsLaidOutAsWithWindows10) {
  const Layout layout = LayoutOfAWindow();
  ASSERT_EQ(layout.controls.size(), windows10_.controls.size());
  for (std::size_t i = 0; i < layout.controls.size(); ++i)
    EXPECT_TRUE(layout.controls[i] == windows10_.controls[i]) << "control " << i;
  EXPECT_TRUE(layout.outer == windows10_.outer);
}

// Windows 8.1 first: hiding is for good, so 7, which hides more, comes last.
INSTANTIATE_TEST_SUITE_P(Windows, DpiFallback,
                         testing::Values(Row{"Windows81", win32::DpiApi::Windows81},
                                         Row{"Windows7", win32::DpiApi::Windows7}),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
