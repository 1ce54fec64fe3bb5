#include "ui/win32/TSpinEdit.h"

#include "ui/win32/ime_result.h"
#include "ui/win32/wide.h"

#include <commctrl.h>
#include <imm.h>
#include <windowsx.h>

#include <array>
#include <bit>
#include <string>
#include <utility>

namespace {

constexpr UINT_PTR SubclassId = 1;
// The spin buttons' repeat timer. The up-down control's own timers, which
// accelerate on their own schedule, are kept from it.
constexpr UINT_PTR RepeatTimer = 0x5E4E;

// The user's decimal separator, which may be typed as part of a number.
std::wstring DecimalSeparator() {
  std::array<wchar_t, 8> separator{};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator.data(),
                      static_cast<int>(separator.size())) == 0)
    return L".";
  return separator.data();
}

bool IsEnter(WPARAM key) { return key == VK_RETURN; }

constexpr bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// How many typed characters the box has refused, kept on the control for the
// black-box test, which cannot hear a beep, to read from outside.
constexpr wchar_t RefusalsProperty[] = L"Bukvosdvig.Refusals";

}  // namespace

TSpinEdit::~TSpinEdit() {
  if (edit_) RemoveWindowSubclass(edit_, EditProc, SubclassId);
  if (spin_) RemoveWindowSubclass(spin_, SpinProc, SubclassId);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the dialog's two controls, in the order the box shows them
void TSpinEdit::Attach(HWND edit, HWND spin, const step::Limits& limits) {
  edit_ = edit;
  spin_ = spin;
  limits_ = limits;
  SetWindowSubclass(edit_, EditProc, SubclassId, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(spin_, SpinProc, SubclassId, reinterpret_cast<DWORD_PTR>(this));
}

std::int32_t TSpinEdit::Value() const { return step::ValueOf(win32::View(win32::WindowText(edit_)), limits_); }

void TSpinEdit::setValue(std::int32_t value) { SetWindowTextW(edit_, std::to_wstring(value).c_str()); }

void TSpinEdit::StepBy(int steps) {
  setValue(step::Stepped(win32::View(win32::WindowText(edit_)), steps, limits_));
  SendMessageW(edit_, EM_SETSEL, 0, -1);
}

void TSpinEdit::Refuse() {
  MessageBeep(MB_OK);
  ++refusals_;
  SetPropW(edit_, RefusalsProperty, std::bit_cast<HANDLE>(refusals_));
}

bool TSpinEdit::Takes(wchar_t C) {
  const bool secondHalf = refusedHigh_ && IsLowSurrogate(C);
  refusedHigh_ = false;
  const wchar_t typed[] = {C, L'\0'};
  if (step::MayBeTyped(win32::View(std::wstring_view(typed, 1)), win32::View(DecimalSeparator()),
                       step::ControlCharacters::Win32Edit))
    return true;
  if (!secondHalf) Refuse();
  refusedHigh_ = IsHighSurrogate(C);
  return false;
}

bool TSpinEdit::Takes(std::wstring_view Text) {
  refusedHigh_ = false;
  if (step::MayBeTyped(win32::View(Text), win32::View(DecimalSeparator()), step::ControlCharacters::Win32Edit))
    return true;
  Refuse();
  return false;
}

bool TSpinEdit::Wheel(WPARAM wParam) {
  // As a spin box elsewhere: a box without the focus lets the wheel go on to
  // its window, so that turning it over the strip changes nothing unasked.
  if (GetFocus() != edit_) return false;
  wheel_ += GET_WHEEL_DELTA_WPARAM(wParam);
  const int steps = wheel_ / WHEEL_DELTA;
  wheel_ -= steps * WHEEL_DELTA;
  if (steps != 0) StepBy(steps);
  return true;
}

LRESULT CALLBACK TSpinEdit::EditProc(HWND /*window*/, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                     DWORD_PTR self) {
  return reinterpret_cast<TSpinEdit*>(self)->OnEdit(message, wParam, lParam);
}

LRESULT CALLBACK TSpinEdit::SpinProc(HWND /*window*/, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                     DWORD_PTR self) {
  return reinterpret_cast<TSpinEdit*>(self)->OnSpin(message, wParam, lParam);
}

LRESULT TSpinEdit::OnEdit(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DialogCode(wParam, lParam);
    case WM_KEYDOWN:
      if (KeyDown(wParam)) return 0;
      break;
    case WM_CHAR:
    case WM_IME_CHAR:
      if (!Takes(static_cast<wchar_t>(wParam))) return 0;
      break;
    case WM_IME_COMPOSITION:
      return Composition(wParam, lParam);
    case WM_MOUSEWHEEL:
      if (Wheel(wParam)) return 0;
      break;
    case WM_KILLFOCUS:
      Leaving(reinterpret_cast<HWND>(wParam));
      break;
    case WM_NCDESTROY:
      return EditDestroyed(wParam, lParam);
    default:
      break;
  }
  return DefSubclassProc(edit_, message, wParam, lParam);
}

LRESULT TSpinEdit::DialogCode(WPARAM wParam, LPARAM lParam) {
  // Enter comes to the box, to be refused, instead of going to the dialog.
  LRESULT code = DefSubclassProc(edit_, WM_GETDLGCODE, wParam, lParam);
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && IsEnter(msg->wParam)) code |= DLGC_WANTMESSAGE;
  return code;
}

bool TSpinEdit::KeyDown(WPARAM key) {
  if (key == VK_UP || key == VK_DOWN) {
    StepBy(key == VK_UP ? 1 : -1);
    return true;
  }
  return IsEnter(key);  // refused as the character it types
}

LRESULT TSpinEdit::Composition(WPARAM wParam, LPARAM lParam) {
  // A refused result is taken out of the message; what the input method
  // is still composing goes on to the control.
  if ((lParam & GCS_RESULTSTR) != 0 && !Takes(win32::CompositionResult(edit_))) {
    if ((lParam & ~win32::ImeResultParts) == 0) return 0;
    return DefSubclassProc(edit_, WM_IME_COMPOSITION, wParam, lParam & ~win32::ImeResultParts);
  }
  return DefSubclassProc(edit_, WM_IME_COMPOSITION, wParam, lParam);
}

void TSpinEdit::Leaving(HWND gaining) {
  wheel_ = 0;
  // Only a move to another control of the window is leaving the box;
  // another window taking over is not, as the focus comes back to it.
  if (gaining && GetAncestor(gaining, GA_ROOT) == GetAncestor(edit_, GA_ROOT)) {
    if (const auto corrected = step::CorrectionOnLeaving(win32::View(win32::WindowText(edit_)), limits_))
      setValue(*corrected);
  }
}

LRESULT TSpinEdit::EditDestroyed(WPARAM wParam, LPARAM lParam) {
  RemovePropW(edit_, RefusalsProperty);
  const HWND edit = std::exchange(edit_, nullptr);
  RemoveWindowSubclass(edit, EditProc, SubclassId);
  return DefSubclassProc(edit, WM_NCDESTROY, wParam, lParam);
}

int TSpinEdit::ButtonAt(POINT point) const {
  RECT client;
  GetClientRect(spin_, &client);
  if (!PtInRect(&client, point)) return 0;
  return point.y < (client.bottom - client.top) / 2 ? 1 : -1;
}

void TSpinEdit::Press(POINT point) {
  const int button = ButtonAt(point);
  if (button == 0) return;
  // The press moves the focus into the box, as any control's press would;
  // where that is refused the press does nothing.
  if (GetFocus() != edit_) SetFocus(edit_);
  if (GetFocus() != edit_) return;
  held_ = button;
  StepBy(held_);
  SetTimer(spin_, RepeatTimer, step::RepeatDelayMs, nullptr);
}

void TSpinEdit::Release() {
  held_ = 0;
  KillTimer(spin_, RepeatTimer);
}

LRESULT TSpinEdit::OnSpin(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      Press(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (held_ == 0) return 0;
      break;  // the control draws the button pressed and takes the mouse
    }
    case WM_TIMER:
      if (wParam != RepeatTimer) return 0;  // the control's own repeat
      if (held_ != 0) {
        SetTimer(spin_, RepeatTimer, step::RepeatIntervalMs, nullptr);
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(spin_, &cursor);
        // As with any button, the repeat pauses while the pointer is off the one held.
        if (ButtonAt(cursor) == held_) StepBy(held_);
      }
      return 0;
    case WM_MOUSEWHEEL:
      // The up-down control would step its own position; the box steps, or
      // the wheel goes on to the window.
      if (Wheel(wParam)) return 0;
      return DefWindowProcW(spin_, message, wParam, lParam);
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      Release();
      break;
    case WM_NCDESTROY: {
      Release();
      const HWND spin = std::exchange(spin_, nullptr);
      RemoveWindowSubclass(spin, SpinProc, SubclassId);
      return DefSubclassProc(spin, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefSubclassProc(spin_, message, wParam, lParam);
}
