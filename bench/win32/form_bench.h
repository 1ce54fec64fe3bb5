// What the Win32 window's benchmarks share: the window shown in their own
// process, its message queue run until it is idle, a clock in milliseconds,
// the text they time, and Ctrl+Y.
#pragma once

#include "ui/win32/uMain.h"

#include <windows.h>

#include <cstddef>
#include <string>

// The program's window, made and shown as the program does (its common
// controls first), in the foreground and Form1 while it lives.
class ShownForm {
 public:
  ShownForm();
  ShownForm(const ShownForm&) = delete;
  ShownForm& operator=(const ShownForm&) = delete;
  ~ShownForm();

  HWND Handle() const { return form_.Handle(); }
  HWND Control(int id) const { return GetDlgItem(form_.Handle(), id); }
  // Where the control stands in the window's client area, for one of the
  // benchmark's own to stand in its place.
  RECT PlaceOf(int id) const;

 private:
  TForm1 form_;
};

// Runs every message waiting for the window, as its loop would, and paints it.
void Settle();

// The performance counter in milliseconds.
double NowMs();

// The sample text of `units` code units with CR LF line breaks, as the text area holds it.
std::wstring AreaText(std::size_t units);

// Ctrl+Y pressed in the control, with Ctrl down in the thread's key state.
void PressRedo(HWND control);
