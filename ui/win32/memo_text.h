// Replacing the whole text of the text area, an EDIT control.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// Sets the whole text of Edit to Text by one EM_REPLACESEL with redrawing off
// while it runs, keeping nothing in the control's own undo (the window keeps
// its history itself), and puts the caret at its start, as a newly set text
// has it. False when the control cannot take the whole of Text: beyond its
// limit (EM_GETLIMITTEXT), when nothing is touched, or when it could not
// grow, which its owner also hears of by EN_ERRSPACE.
bool ReplaceText(HWND Edit, const std::u16string& Text);

}  // namespace win32
