// The window at a change of DPI, as a move to a monitor of another DPI brings
// it. Wine cannot move a window between monitors, so the test sends the two
// messages Windows sends: the size the window asks for at the new DPI is the
// size it then takes, with the strip measured at that DPI and the text area's
// height scaled below it, and its icons are the new DPI's sizes. Needs a
// display, so program_test.sh runs it under Wine.
#include "ui/win32/form_layout.h"
#include "ui/win32/uMain.h"
#include "ui/win32/uMain_ids.h"

#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>

namespace {

class DpiChange : public testing::TestWithParam<UINT> {
 protected:
  static void SetUpTestSuite() {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
  }
};

RECT ClientRectOf(HWND form, int id) {
  RECT rect;
  GetWindowRect(GetDlgItem(form, id), &rect);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

SIZE IconSize(HWND form, WPARAM which) {
  auto* const icon = reinterpret_cast<HICON>(SendMessageW(form, WM_GETICON, which, 0));
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return {};
  BITMAP bitmap{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return SIZE{bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2};
}

TEST_P(DpiChange, TakesTheSizeItAskedForAndTheIconsOfTheNewDpi) {
  const UINT dpi = GetParam();
  TForm1 form(GetModuleHandleW(nullptr));
  ASSERT_NE(form.Handle(), nullptr);
  const HWND window = form.Handle();
  ShowWindow(window, SW_SHOW);
  ASSERT_EQ(GetDpiForWindow(window), USER_DEFAULT_SCREEN_DPI);
  RECT client;
  GetClientRect(window, &client);
  const RECT strip = ClientRectOf(window, IDC_PANEL1);
  const LONG width = client.right;
  const LONG memoHeight = client.bottom - strip.bottom;

  SIZE asked{};
  EXPECT_TRUE(SendMessageW(window, WM_GETDPISCALEDSIZE, dpi, reinterpret_cast<LPARAM>(&asked)));
  RECT place;
  GetWindowRect(window, &place);
  RECT suggested{place.left, place.top, place.left + asked.cx, place.top + asked.cy};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));

  GetWindowRect(window, &place);
  EXPECT_EQ(place.right - place.left, asked.cx);
  EXPECT_EQ(place.bottom - place.top, asked.cy);
  // The client area the asked size leaves inside the new DPI's frame (Wine
  // keeps drawing the frame of the DPI the window really has): exactly the
  // strip as the window now lays it out and the text area's height scaled.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
  const LONG askedWidth = asked.cx - (frame.right - frame.left);
  const LONG askedHeight = asked.cy - (frame.bottom - frame.top);
  const RECT newStrip = ClientRectOf(window, IDC_PANEL1);
  EXPECT_GE(newStrip.bottom, form_layout::Scaled(form_layout::DesignStripHeight, static_cast<int>(dpi)));
  EXPECT_EQ(askedHeight - newStrip.bottom, MulDiv(memoHeight, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI));
  EXPECT_GE(askedWidth, ClientRectOf(window, IDC_BTDECODE).right);
  EXPECT_GE(askedWidth, MulDiv(width, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI));

  const int big = GetSystemMetricsForDpi(SM_CXICON, dpi);
  const int small = GetSystemMetricsForDpi(SM_CXSMICON, dpi);
  const SIZE bigIcon = IconSize(window, ICON_BIG);
  const SIZE smallIcon = IconSize(window, ICON_SMALL);
  EXPECT_EQ(bigIcon.cx, big);
  EXPECT_EQ(bigIcon.cy, big);
  EXPECT_EQ(smallIcon.cx, small);
  EXPECT_EQ(smallIcon.cy, small);
}

INSTANTIATE_TEST_SUITE_P(Dpis, DpiChange, testing::Values(120U, 144U, 192U),
                         [](const testing::TestParamInfo<UINT>& info) { return std::to_string(info.param); });

}  // namespace
