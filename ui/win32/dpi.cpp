/*
 * Answers DPI questions through function pointers looked up once, on first use, and kept in one
 * table shared by the whole process. Each query tries the newest function in that table first and
 * falls back to an older way when its pointer is null, ending at the system DPI and plain scaling.
 * Lowering the API level just nulls pointers in the same table, so later queries take the older
 * paths.
 */
#include "ui/win32/dpi.h"

namespace win32 {
namespace {

// MONITOR_DPI_TYPE's MDT_EFFECTIVE_DPI, shellscalingapi.h.
constexpr int EffectiveDpi = 0;

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// A null module gives null, just like a missing export, so callers need only one test.
template <typename Function>
Function Lookup(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

struct Functions {
  GetDpiForWindowFunction getDpiForWindow = nullptr;
  GetSystemMetricsForDpiFunction getSystemMetricsForDpi = nullptr;
  AdjustWindowRectExForDpiFunction adjustWindowRectExForDpi = nullptr;
  GetDpiForMonitorFunction getDpiForMonitor = nullptr;
};

void ForgetWindows10(Functions& functions) {
  functions.getDpiForWindow = nullptr;
  functions.getSystemMetricsForDpi = nullptr;
  functions.adjustWindowRectExForDpi = nullptr;
}

// The shcore.dll handle is never freed, because the pointer taken from it must stay valid as long
// as the table does.
Functions LookUp() {
  Functions found;
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  found.getDpiForWindow = Lookup<GetDpiForWindowFunction>(user32, "GetDpiForWindow");
  found.getSystemMetricsForDpi = Lookup<GetSystemMetricsForDpiFunction>(user32, "GetSystemMetricsForDpi");
  found.adjustWindowRectExForDpi = Lookup<AdjustWindowRectExForDpiFunction>(user32, "AdjustWindowRectExForDpi");
  // Only from System32, never a shcore.dll beside the program. Windows 7
  // without its loader update refuses the flag, and has no shcore.dll either.
  const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  found.getDpiForMonitor = Lookup<GetDpiForMonitorFunction>(shcore, "GetDpiForMonitor");
  // All three of Windows 10 or none: a Windows that had some would be one
  // the program was never tried on.
  if (!found.getDpiForWindow || !found.getSystemMetricsForDpi || !found.adjustWindowRectExForDpi)
    ForgetWindows10(found);
  return found;
}

Functions& Available() {
  static Functions functions = LookUp();
  return functions;
}

}  // namespace

// One pointer stands for all three of Windows 10, since they are kept or cleared together.
DpiApi CurrentDpiApi() {
  const Functions& functions = Available();
  if (functions.getDpiForWindow) return DpiApi::Windows10;
  if (functions.getDpiForMonitor) return DpiApi::Windows81;
  return DpiApi::Windows7;
}

// Relies on DpiApi being declared oldest first. Cleared pointers are not looked up again, so a
// later call with a newer level cannot bring them back.
void UseDpiApiUpTo(DpiApi Newest) {
  Functions& functions = Available();
  if (Newest < DpiApi::Windows10) ForgetWindows10(functions);
  if (Newest < DpiApi::Windows81) functions.getDpiForMonitor = nullptr;
}

UINT SystemDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// A failed monitor query, or one giving 0, falls through to the system DPI.
UINT DpiOf(HWND window) {
  const Functions& functions = Available();
  if (functions.getDpiForWindow) return functions.getDpiForWindow(window);
  if (functions.getDpiForMonitor) {
    UINT x = 0;
    UINT y = 0;
    if (SUCCEEDED(
            functions.getDpiForMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), EffectiveDpi, &x, &y)) &&
        y > 0)
      return y;
  }
  return SystemDpi();
}

// MulDiv rounds to nearest: 17 pixels at a system DPI of 96 become 26 at 144 (25.5 rounded up).
int SystemMetricAt(int index, UINT Dpi) {
  const Functions& functions = Available();
  if (functions.getSystemMetricsForDpi) return functions.getSystemMetricsForDpi(index, Dpi);
  // Before Windows 10 the system's sizes are those of its own DPI.
  return MulDiv(GetSystemMetrics(index), static_cast<int>(Dpi), static_cast<int>(SystemDpi()));
}

void AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT Dpi) {
  const Functions& functions = Available();
  if (functions.adjustWindowRectExForDpi) {
    functions.adjustWindowRectExForDpi(&rect, style, FALSE, exStyle, Dpi);
    return;
  }
  // The frame at the system's DPI, scaled to Dpi.
  RECT frame{0, 0, 0, 0};
  // Adjusting an empty rectangle leaves just the frame's offsets, left and top usually negative,
  // so the client size itself is not scaled: a left of -8 at 96 adds -12 at 144.
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int to = static_cast<int>(Dpi);
  const int from = static_cast<int>(SystemDpi());
  rect.left += MulDiv(frame.left, to, from);
  rect.top += MulDiv(frame.top, to, from);
  rect.right += MulDiv(frame.right, to, from);
  rect.bottom += MulDiv(frame.bottom, to, from);
}

}  // namespace win32
