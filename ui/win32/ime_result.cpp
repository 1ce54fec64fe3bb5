/*
 * Reads an input method's finished text by asking its size first, then copying it.
 */
#include "ui/win32/ime_result.h"

namespace win32 {

std::wstring CompositionResult(HWND window) {
  const HIMC context = ImmGetContext(window);
  if (!context) return {};
  std::wstring text;
  const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
  // The size is in bytes, negative on an error: 6 bytes make 3 units.
  if (bytes > 0) {
    text.resize(static_cast<std::size_t>(bytes) / sizeof(wchar_t));
    ImmGetCompositionStringW(context, GCS_RESULTSTR, text.data(), static_cast<DWORD>(bytes));
  }
  ImmReleaseContext(window, context);
  return text;
}

}  // namespace win32
