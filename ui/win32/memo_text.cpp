#include "ui/win32/memo_text.h"

namespace win32 {

bool ReplaceText(HWND Edit, const std::u16string& Text) {
  // A text beyond the control's limit would be cut short: refused while the
  // control still has its text as it was.
  if (Text.size() > static_cast<std::size_t>(SendMessageW(Edit, EM_GETLIMITTEXT, 0, 0))) return false;
  SendMessageW(Edit, WM_SETREDRAW, FALSE, 0);
  SendMessageW(Edit, EM_SETSEL, 0, -1);
  SendMessageW(Edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Text.c_str()));
  SendMessageW(Edit, EM_SETSEL, 0, 0);
  SendMessageW(Edit, EM_SCROLLCARET, 0, 0);
  SendMessageW(Edit, WM_SETREDRAW, TRUE, 0);
  // The scroll bar is in the non-client frame, which changed unseen while
  // redrawing was off; invalidating the client area alone leaves it stale.
  RedrawWindow(Edit, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return static_cast<std::size_t>(GetWindowTextLengthW(Edit)) == Text.size();
}

}  // namespace win32
