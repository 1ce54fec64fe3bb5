#include "ui/win32/memo_text.h"

#include <string>

namespace win32 {

void ReplaceText(HWND Edit, std::wstring_view Text, Replacement how) {
  const std::wstring text(Text);  // both ways of setting want a terminated string
  if (how == Replacement::Plain) {
    SetWindowTextW(Edit, text.c_str());
    return;
  }
  const bool quiet = how == Replacement::Undoable;
  if (quiet) SendMessageW(Edit, WM_SETREDRAW, FALSE, 0);
  SendMessageW(Edit, EM_SETSEL, 0, -1);
  SendMessageW(Edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(Edit, EM_SETSEL, 0, 0);
  SendMessageW(Edit, EM_SCROLLCARET, 0, 0);
  if (quiet) {
    SendMessageW(Edit, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Edit, nullptr, TRUE);
  }
}

}  // namespace win32
