/*
 * Shows the real form and drives it from the calling thread. The constructor publishes the form
 * through Form1, which Settle dereferences, so a ShownForm must exist before any Settle call.
 */
#include "bench/win32/form_bench.h"

#include "support/sample_text.h"
#include "ui/win32/uMain.h"

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>

#include <array>

namespace {

HINSTANCE WithCommonControls() {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  return GetModuleHandleW(nullptr);
}

}  // namespace

// The initializer registers the control classes before form_ is constructed.
ShownForm::ShownForm() : form_(WithCommonControls()) {
  Form1 = &form_;
  ShowWindow(form_.Handle(), SW_SHOW);
  SetForegroundWindow(form_.Handle());
  Settle();
}

ShownForm::~ShownForm() { Form1 = nullptr; }

RECT ShownForm::PlaceOf(int id) const {
  RECT place;
  GetWindowRect(Control(id), &place);
  // A RECT is passed as two POINTs, mapped from screen (null) to client coordinates.
  MapWindowPoints(nullptr, form_.Handle(), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

void Settle() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (Form1->PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  UpdateWindow(Form1->Handle());
}

double NowMs() {
  LARGE_INTEGER now;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::wstring AreaText(std::size_t units) {
  const std::u16string text = sample::MixedText(units);
  std::wstring area;
  area.reserve(text.size() + text.size() / 40);
  for (char16_t unit : text) {
    // Each LF gains a CR, so "a\nb" becomes four units and the result can exceed `units`.
    if (unit == u'\n') area += L'\r';
    area += static_cast<wchar_t>(unit);
  }
  return area;
}

void PressRedo(HWND control) {
  std::array<BYTE, 256> keys{};
  GetKeyboardState(keys.data());
  // The high bit marks a key as down. SendMessageW returns only after the key is handled, so Ctrl
  // is released afterwards.
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys.data());
  SendMessageW(control, WM_KEYDOWN, 'Y', 0);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys.data());
}
