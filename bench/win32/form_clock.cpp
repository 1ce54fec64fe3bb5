/*
 * Empties the calling thread's message queue through Form1, which must already be set, and reads a
 * clock for timing.
 */
#include "bench/win32/form_clock.h"

#include "ui/win32/uMain.h"

#include <windows.h>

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
  // Converting to double before multiplying avoids integer overflow.
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}
