// Replacing the whole text of the text area, an EDIT control.
#pragma once

#include <windows.h>

#include <string_view>

namespace win32 {

// How the text is put in. The window uses Undoable; the others are there for
// the click benchmark to compare against.
enum class Replacement {
  // One EM_REPLACESEL over the whole text with redrawing off while it runs:
  // the control's single undo level takes the text before.
  Undoable,
  // The same without switching redrawing off.
  UndoableRedrawing,
  // SetWindowTextW: no undo.
  Plain,
};

// Sets the whole text of Edit to Text and puts the caret at its start, as a
// newly set text has it.
void ReplaceText(HWND Edit, std::wstring_view Text, Replacement how = Replacement::Undoable);

}  // namespace win32
