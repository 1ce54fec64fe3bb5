#include "ui/win32/memo_text.h"

namespace win32 {

bool ReplaceText(HWND Edit, const std::wstring& Text) {
  // A text beyond the control's limit would be cut short: refused while the
  // control still has its text and its undo level as they were.
  if (Text.size() > static_cast<std::size_t>(SendMessageW(Edit, EM_GETLIMITTEXT, 0, 0))) return false;
  SendMessageW(Edit, WM_SETREDRAW, FALSE, 0);
  // The control would merge a deletion typed just before into the
  // replacement's undo, which is then more than the click; emptied first,
  // the undo holds the text before the click and nothing else.
  SendMessageW(Edit, EM_EMPTYUNDOBUFFER, 0, 0);
  SendMessageW(Edit, EM_SETSEL, 0, -1);
  SendMessageW(Edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Text.c_str()));
  SendMessageW(Edit, EM_SETSEL, 0, 0);
  SendMessageW(Edit, EM_SCROLLCARET, 0, 0);
  SendMessageW(Edit, WM_SETREDRAW, TRUE, 0);
  // The scroll bar is in the non-client frame, which changed unseen while
  // redrawing was off; invalidating the client area alone leaves it stale.
  RedrawWindow(Edit, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return static_cast<std::size_t>(GetWindowTextLengthW(Edit)) == Text.size();
}

}  // namespace win32
