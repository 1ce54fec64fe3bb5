#include "ui/win32/uMain.h"

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>

// The parameters named as the system headers declare them.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, PWSTR /*lpCmdLine*/, int nShowCmd) {
  // Held while the program runs, so that its installer and uninstaller can
  // tell that bukvosdvig.exe is in use and ask for it to be closed; in every
  // session, for a copy another user runs locks the file too. Where another
  // user's copy already made it, this one is refused it and runs all the same.
  const HANDLE running = CreateMutexW(nullptr, FALSE, L"Global\\Bukvosdvig.Running");
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);

  TForm1 window(hInstance);
  if (!window.Handle()) {
    if (running) CloseHandle(running);
    return 1;
  }
  Form1 = &window;
  ShowWindow(window.Handle(), nShowCmd);

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  Form1 = nullptr;
  if (running) CloseHandle(running);
  return static_cast<int>(message.wParam);
}
