// The step box: an EDIT control with an up-down control beside it, whose text
// is the truth. Its value is whatever its text reads as (step/step_box.h); it
// refuses typed keys and input-method text that cannot be part of a number
// with a beep, steps with Up, Down, the spin buttons and (while it has the
// focus) the mouse wheel, and brings a number out of range back within
// the limits when the focus leaves it for another control of the window.
#pragma once

#include "step/step_box.h"

#include <windows.h>

#include <cstdint>
#include <string_view>

class TSpinEdit {
 public:
  TSpinEdit() = default;
  TSpinEdit(const TSpinEdit&) = delete;
  TSpinEdit& operator=(const TSpinEdit&) = delete;
  ~TSpinEdit();

  // Takes over the two controls of the dialog.
  void Attach(HWND edit, HWND spin, const step::Limits& limits);

  HWND Edit() const { return edit_; }
  HWND Spin() const { return spin_; }

  // The text read as a number, MinValue when it is not one. Not clamped.
  std::int32_t Value() const;
  void setValue(std::int32_t value);

 private:
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR self);
  static LRESULT CALLBACK SpinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR self);
  LRESULT OnEdit(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnSpin(UINT message, WPARAM wParam, LPARAM lParam);
  // The edit control's messages that the box answers itself, one each.
  LRESULT DialogCode(WPARAM wParam, LPARAM lParam);
  // Whether the box took the key (stepped by it, or refused it).
  bool KeyDown(WPARAM key);
  LRESULT Composition(WPARAM wParam, LPARAM lParam);
  // The focus goes to the window gaining, null for none.
  void Leaving(HWND gaining);
  LRESULT EditDestroyed(WPARAM wParam, LPARAM lParam);

  void StepBy(int steps);
  // +1 for the upper spin button under the point, -1 for the lower one.
  int ButtonAt(POINT point) const;
  void Press(POINT point);
  void Release();
  // Whether the typed unit C may go in; refuses it otherwise. A character
  // beyond the BMP comes as two units and is refused once.
  bool Takes(wchar_t C);
  // Whether an input method's result Text may go in; refuses it otherwise.
  bool Takes(std::wstring_view Text);
  void Refuse();
  // Steps a focused box by the wheel's whole notches; false when the box
  // does not take the wheel.
  bool Wheel(WPARAM wParam);

  HWND edit_ = nullptr;
  HWND spin_ = nullptr;
  step::Limits limits_;
  int held_ = 0;              // the spin button held down, as ButtonAt gives it; 0 for none
  bool refusedHigh_ = false;  // the last unit typed was a refused high surrogate
  int wheel_ = 0;             // the wheel's turn short of a whole notch
  std::uintptr_t refusals_ = 0;
};
