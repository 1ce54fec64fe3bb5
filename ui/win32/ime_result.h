// What an input method hands an edit control when a composition ends.
#pragma once

#include <windows.h>

// After windows.h, which it builds on.
#include <imm.h>

#include <string>

namespace win32 {

// The result parts of WM_IME_COMPOSITION, which an edit control inserts
// without a WM_CHAR.
inline constexpr LPARAM ImeResultParts = GCS_RESULTSTR | GCS_RESULTCLAUSE | GCS_RESULTREADSTR | GCS_RESULTREADCLAUSE;

// The composition's result string, empty when the window has no input context.
std::wstring CompositionResult(HWND window);

}  // namespace win32
