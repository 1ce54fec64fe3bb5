// The main window: the step box, the two buttons and the text they shift,
// made from the dialog template IDD_FORM1 in uMain.rc.
#pragma once

#include "ui/win32/TSpinEdit.h"
#include "ui/win32/form_layout.h"
#include "ui/win32/memo_history.h"

#include <windows.h>

#include <cstdint>

class TForm1 {
 public:
  // Makes the window from its stored layout, sized for its screen's DPI and
  // centred on that screen, with the focus in the step box; not yet shown.
  explicit TForm1(HINSTANCE instance);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;
  ~TForm1();

  HWND Handle() const { return handle_; }

  // The dialog's keyboard interface (Tab, Shift+Tab, Enter or Space on a
  // button) and the text area's undo and redo keys pressed on a button, for
  // a message of the loop; true when it took the message.
  bool PreTranslate(MSG& message);

  // Shifts the letters of the text area by Step, forward when Encode, or
  // shows the error box for a step out of range and leaves the text as it is.
  // A text whose click cannot have the memory it needs is left exactly as it
  // is, with its whole history, and the error box says so. A click the text
  // area took is one step of its history.
  void ShiftText(bool Encode, std::int32_t Step);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK MemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR data);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInit();

  // Both buttons: the direction is the low byte of the clicked button's Tag.
  void btEncodeClick(HWND Sender);

  // The font, the strip, the icons and the window's smallest size for Dpi.
  void FitTo(UINT Dpi);
  // The strip in Font at Dpi, measured in the window's controls.
  form_layout::Strip StripIn(HFONT Font, UINT Dpi) const;
  void LoadIcons(UINT Dpi);
  void PlaceClient() const;
  SIZE OuterSize(SIZE client) const { return OuterSize(client, dpi_); }
  SIZE OuterSize(SIZE client, UINT Dpi) const;
  // The outer size the window takes at Dpi: its client area scaled, with the
  // strip as measured at Dpi and the text area's height scaled below it.
  SIZE SizeAt(UINT Dpi) const;

  // The text area's history, one step back or forward: clicks, typing,
  // pastes, from the area's keys and menu and from the buttons' keys.
  // Whether a step was taken.
  bool UndoText() { return memo_.Undo(); }
  bool RedoText() { return memo_.Redo(); }
  MemoHistory memo_;

  HWND handle_ = nullptr;
  // The controls, as the template names them.
  HWND Panel1 = nullptr;
  HWND mmText = nullptr;
  HWND Label1 = nullptr;
  TSpinEdit seN;
  HWND Label2 = nullptr;
  HWND btEncode = nullptr;
  HWND btDecode = nullptr;

  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  HFONT font_ = nullptr;
  HICON icons_[2] = {nullptr, nullptr};  // large and small
  form_layout::Strip strip_;
};

// The application's one main window, set by the program's entry.
extern TForm1* Form1;
