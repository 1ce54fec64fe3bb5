// Replacing the whole text of the text area, an EDIT control.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// How the text is put in. The window uses Undoable; the others are there for
// the click benchmark to compare against.
enum class Replacement {
  // One EM_REPLACESEL over the whole text with redrawing off while it runs:
  // the control's single undo level takes exactly the text before.
  Undoable,
  // The same without switching redrawing off.
  UndoableRedrawing,
  // SetWindowTextW: no undo.
  Plain,
};

// Sets the whole text of Edit to Text and puts the caret at its start, as a
// newly set text has it. False when the control did not take the whole of
// Text (it could not grow); its owner also hears of that by EN_ERRSPACE.
bool ReplaceText(HWND Edit, const std::wstring& Text, Replacement how = Replacement::Undoable);

}  // namespace win32
