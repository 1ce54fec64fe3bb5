#include "ui/win32/uMain.h"

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);

  TForm1 window(instance);
  if (!window.Handle()) return 1;
  Form1 = &window;
  ShowWindow(window.Handle(), show);

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  Form1 = nullptr;
  return static_cast<int>(message.wParam);
}
