#include "ui/win32/uMain.h"

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>

// The parameters named as the system headers declare them.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, PWSTR /*lpCmdLine*/, int nShowCmd) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);

  TForm1 window(hInstance);
  if (!window.Handle()) return 1;
  Form1 = &window;
  ShowWindow(window.Handle(), nShowCmd);

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  Form1 = nullptr;
  return static_cast<int>(message.wParam);
}
