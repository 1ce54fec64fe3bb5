// The DPI of a window and the system's sizes at a DPI, on every Windows the
// program runs on: Windows 10 (from 1607) has per-window functions for them,
// 8.1 only a monitor's DPI, 7 and 8 the one DPI of the system. The newer
// functions are looked up at run time, so that the program still loads where
// they are missing.
#pragma once

#include <windows.h>

namespace win32 {

// Which of those sets of functions the program uses.
enum class DpiApi { Windows7, Windows81, Windows10 };

// The newest set this Windows has (or the one UseDpiApiUpTo left).
DpiApi CurrentDpiApi();

// For the tests: the functions newer than Newest are treated as missing
// from now on, as on an older Windows; a newer Newest than the system's
// changes nothing.
void UseDpiApiUpTo(DpiApi Newest);

// The DPI the window is shown at.
UINT DpiOf(HWND window);

// GetSystemMetrics' value at Dpi.
int SystemMetricAt(int index, UINT Dpi);

// The outer rectangle of a window of these styles around the client rectangle, at Dpi.
void AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT Dpi);

// The system's own DPI, which a window has where there is no other.
UINT SystemDpi();

}  // namespace win32
