#include "ui/win32/uMain.h"

#include "shift/shift.h"
#include "step/click.h"
#include "step/click_memory.h"
#include "ui/win32/dpi.h"
#include "ui/win32/memo_text.h"
#include "ui/win32/uMain_ids.h"
#include "ui/win32/wide.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <utility>

TForm1* Form1 = nullptr;

namespace {

constexpr LONG_PTR EncodeTag = 1;
constexpr LONG_PTR DecodeTag = 0;

// The template's font ("MS Shell Dlg", 8 points), made again at each DPI.
constexpr int FontPoints = 8;
constexpr wchar_t FontFace[] = L"MS Shell Dlg";

// The text area's smallest height below the strip, at 96 dpi.
constexpr int MinMemoHeight = 40;

constexpr UINT_PTR MemoSubclassId = 1;

// The memory a click may still have: the commit the system can give and the
// address space left to the process.
std::uint64_t AvailableMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  // Not known: the click is tried, and running short is caught there.
  if (!GlobalMemoryStatusEx(&status)) return std::numeric_limits<std::uint64_t>::max();
  return std::min(status.ullAvailPageFile, status.ullAvailVirtual);
}

// Whether Edit holds exactly Text; not when its text cannot be read for
// want of memory, so that a text it may not hold is put back.
bool Holds(HWND Edit, const std::u16string& Text) {
  try {
    return win32::WindowText16(Edit) == Text;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The text area's undo and redo keys: Ctrl+Z and Alt+Backspace, and
// Ctrl+Shift+Z, Windows' own Ctrl+Y or Alt+Shift+Backspace.
enum class EditKey { None, Undo, Redo };

EditKey EditKeyOf(const MSG& message) {
  if (message.message == WM_SYSKEYDOWN && message.wParam == VK_BACK && GetKeyState(VK_CONTROL) >= 0)
    return GetKeyState(VK_SHIFT) < 0 ? EditKey::Redo : EditKey::Undo;
  if (message.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return EditKey::None;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  if (message.wParam == 'Z') return shift ? EditKey::Redo : EditKey::Undo;
  if (message.wParam == 'Y' && !shift) return EditKey::Redo;
  return EditKey::None;
}

// The characters the EDIT makes of those keys, Ctrl+Z's undo toggling and
// Ctrl+Y's inserted as text: the keys themselves are handled instead.
constexpr bool IsUndoCharacter(WPARAM c) { return c == 0x1A || c == 0x19; }

// What Windows' keyboard makes of Ctrl+Backspace, which the EDIT would insert as text.
constexpr WPARAM DeleteWordCharacter = 0x7F;

HFONT MakeFont(UINT dpi) {
  return CreateFontW(-MulDiv(FontPoints, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, FontFace);
}

int TextWidth(HDC dc, std::wstring_view text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

void Place(HWND control, const form_layout::Box& box) {
  SetWindowPos(control, nullptr, box.x, box.y, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowError(HWND owner, const std::string& message) {
  MessageBoxW(owner, win32::FromUtf8(message).c_str(), L"Error", MB_OK | MB_ICONERROR);
}

class BusyCursor {
 public:
  explicit BusyCursor(bool busy) : previous_(busy ? SetCursor(LoadCursorW(nullptr, IDC_WAIT)) : nullptr), busy_(busy) {}
  ~BusyCursor() {
    if (busy_) SetCursor(previous_);
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  HCURSOR previous_;
  bool busy_;
};

// The dialog manager's own rescaling on a DPI change (Windows 10 1703 and
// later) would fight FitTo; it is switched off where the system has it.
void KeepDialogFromRescaling(HWND dialog) {
  using Behaviour = BOOL(WINAPI*)(HWND, DIALOG_DPI_CHANGE_BEHAVIORS, DIALOG_DPI_CHANGE_BEHAVIORS);
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return;
  if (const auto set =
          reinterpret_cast<Behaviour>(reinterpret_cast<void*>(GetProcAddress(user32, "SetDialogDpiChangeBehavior"))))
    set(dialog, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
}

}  // namespace

TForm1::TForm1(HINSTANCE instance) {
  CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_FORM1), nullptr, DialogProc, reinterpret_cast<LPARAM>(this));
}

TForm1::~TForm1() {
  if (handle_) DestroyWindow(handle_);
  if (font_) DeleteObject(font_);
  for (HICON icon : icons_)
    if (icon) DestroyIcon(icon);
}

bool TForm1::PreTranslate(MSG& message) {
  if (!handle_) return false;
  // A button keeps the focus after its click, and Ctrl+Z then takes the click back.
  if (message.hwnd && (message.hwnd == btEncode || message.hwnd == btDecode)) {
    switch (EditKeyOf(message)) {
      case EditKey::Undo:
        UndoText();
        return true;
      case EditKey::Redo:
        RedoText();
        return true;
      case EditKey::None:
        break;
    }
  }
  return IsDialogMessageW(handle_, &message) != FALSE;
}

INT_PTR CALLBACK TForm1::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<TForm1*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->handle_ = window;
    self->OnInit();
    return FALSE;  // the focus is set already
  }
  auto* self = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, DWLP_USER));
  return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

void TForm1::OnInit() {
  Panel1 = GetDlgItem(handle_, IDC_PANEL1);
  mmText = GetDlgItem(handle_, IDC_MMTEXT);
  Label1 = GetDlgItem(handle_, IDC_LABEL1);
  seN.Attach(GetDlgItem(handle_, IDC_SEN), GetDlgItem(handle_, IDC_SEN_SPIN), step::StepLimits);
  Label2 = GetDlgItem(handle_, IDC_LABEL2);
  btEncode = GetDlgItem(handle_, IDC_BTENCODE);
  btDecode = GetDlgItem(handle_, IDC_BTDECODE);
  SetWindowLongPtrW(btEncode, GWLP_USERDATA, EncodeTag);
  SetWindowLongPtrW(btDecode, GWLP_USERDATA, DecodeTag);

  // The control's own limit is 32767 characters; 0 lifts it to the most it can hold.
  SendMessageW(mmText, EM_SETLIMITTEXT, 0, 0);
  memo_.Attach(mmText);
  SetWindowSubclass(mmText, MemoProc, MemoSubclassId, reinterpret_cast<DWORD_PTR>(this));
  KeepDialogFromRescaling(handle_);

  FitTo(win32::DpiOf(handle_));
  // The design's client area, widened to the strip and with the text area's
  // design height below a strip that grew.
  const int dpi = static_cast<int>(dpi_);
  const SIZE outer = OuterSize(
      SIZE{std::max(form_layout::Scaled(form_layout::DesignClientWidth, dpi), strip_.MinClientWidth),
           form_layout::Scaled(form_layout::DesignClientHeight - form_layout::DesignStripHeight, dpi) + strip_.Height});
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(handle_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  SetWindowPos(handle_, nullptr, work.left + (work.right - work.left - outer.cx) / 2,
               work.top + (work.bottom - work.top - outer.cy) / 2, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);

  SetFocus(seN.Edit());
  SendMessageW(seN.Edit(), EM_SETSEL, 0, -1);
}

SIZE TForm1::OuterSize(SIZE client, UINT Dpi) const {
  RECT rect{0, 0, client.cx, client.cy};
  win32::AdjustForDpi(rect, static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE)),
                      static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_EXSTYLE)), Dpi);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

SIZE TForm1::SizeAt(UINT Dpi) const {
  const HFONT font = MakeFont(Dpi);
  const form_layout::Strip strip = StripIn(font, Dpi);
  DeleteObject(font);
  RECT client;
  GetClientRect(handle_, &client);
  const int to = static_cast<int>(Dpi);
  const int from = static_cast<int>(dpi_);
  const int memo = std::max(MulDiv(std::max(0, static_cast<int>(client.bottom) - strip_.Height), to, from),
                            form_layout::Scaled(MinMemoHeight, to));
  return OuterSize(SIZE{std::max(MulDiv(client.right, to, from), strip.MinClientWidth), strip.Height + memo}, Dpi);
}

void TForm1::LoadIcons(UINT Dpi) {
  auto* const instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(handle_, GWLP_HINSTANCE));
  for (const int which : {ICON_BIG, ICON_SMALL}) {
    const int size = win32::SystemMetricAt(which == ICON_BIG ? SM_CXICON : SM_CXSMICON, Dpi);
    HICON& icon = icons_[which == ICON_BIG ? 0 : 1];
    const HICON previous = icon;
    icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_BUKVOSDVIG), IMAGE_ICON, size, size, 0));
    SendMessageW(handle_, WM_SETICON, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(icon));
    if (previous) DestroyIcon(previous);
  }
}

void TForm1::FitTo(UINT Dpi) {
  dpi_ = Dpi;
  const HFONT font = MakeFont(Dpi);
  for (HWND control = GetWindow(handle_, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT))
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (font_) DeleteObject(font_);
  font_ = font;

  strip_ = StripIn(font_, Dpi);
  Place(Label1, strip_.Label1);
  Place(seN.Edit(), strip_.seN);
  Place(seN.Spin(), strip_.seNSpin);
  Place(Label2, strip_.Label2);
  Place(btEncode, strip_.btEncode);
  Place(btDecode, strip_.btDecode);
  PlaceClient();
  LoadIcons(Dpi);
  InvalidateRect(handle_, nullptr, TRUE);
}

form_layout::Strip TForm1::StripIn(HFONT Font, UINT Dpi) const {
  form_layout::Measured m;
  const HDC dc = GetDC(handle_);
  const HGDIOBJ previous = SelectObject(dc, Font);
  m.Label1Caption = TextWidth(dc, win32::WindowText(Label1));
  m.Label2Caption = TextWidth(dc, win32::WindowText(Label2));
  m.btEncodeCaption = TextWidth(dc, win32::WindowText(btEncode));
  m.btDecodeCaption = TextWidth(dc, win32::WindowText(btDecode));
  m.StepText = std::max(TextWidth(dc, std::to_wstring(step::StepLimits.MinValue) + L' '),
                        TextWidth(dc, std::to_wstring(step::StepLimits.MaxValue) + L' '));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  m.LineHeight = metrics.tmHeight;
  SelectObject(dc, previous);
  ReleaseDC(handle_, dc);

  // The step box's margins follow its font: read with Font in it, after
  // which its own font goes back.
  auto* const current = reinterpret_cast<HFONT>(SendMessageW(seN.Edit(), WM_GETFONT, 0, 0));
  if (current != Font) SendMessageW(seN.Edit(), WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  const LRESULT margins = SendMessageW(seN.Edit(), EM_GETMARGINS, 0, 0);
  if (current != Font) SendMessageW(seN.Edit(), WM_SETFONT, reinterpret_cast<WPARAM>(current), FALSE);
  m.EditFrame = 2 * win32::SystemMetricAt(SM_CXEDGE, Dpi) + LOWORD(margins) + HIWORD(margins) + 2;
  m.SpinWidth = win32::SystemMetricAt(SM_CXVSCROLL, Dpi);
  return form_layout::StripAt(static_cast<int>(Dpi), m);
}

void TForm1::PlaceClient() const {
  RECT client;
  GetClientRect(handle_, &client);
  Place(Panel1, {0, 0, client.right, strip_.Height});
  Place(mmText, {0, strip_.Height, client.right, std::max(0L, client.bottom - strip_.Height)});
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a window message as Win32 hands it over
INT_PTR TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      auto* const sender = reinterpret_cast<HWND>(lParam);
      if (sender && sender == mmText) {
        if (HIWORD(wParam) == EN_CHANGE) memo_.Changed();
        if (HIWORD(wParam) == EN_ERRSPACE) memo_.OutOfSpace();
        return TRUE;
      }
      if (HIWORD(wParam) == BN_CLICKED && sender && (sender == btEncode || sender == btDecode)) {
        // A press that could not take the focus would come before the step
        // box brought its value back within range, so it is dropped.
        if (GetFocus() == sender) btEncodeClick(sender);
        return TRUE;
      }
      // Enter and Esc send IDOK and IDCANCEL; the window has neither a
      // default nor a cancel button, so they do nothing.
      return LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL;
    }
    case WM_SIZE:
      PlaceClient();
      return TRUE;
    case WM_GETMINMAXINFO: {
      if (!Panel1) return FALSE;
      const SIZE least = OuterSize(
          SIZE{strip_.MinClientWidth, strip_.Height + form_layout::Scaled(MinMemoHeight, static_cast<int>(dpi_))});
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = POINT{least.cx, least.cy};
      return TRUE;
    }
    case WM_GETDPISCALEDSIZE: {
      // The strip's measured widths and height do not scale with the DPI, so
      // the system's proposal would leave the window a little off its layout.
      *reinterpret_cast<SIZE*>(lParam) = SizeAt(static_cast<UINT>(wParam));
      SetWindowLongPtrW(handle_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_DPICHANGED: {
      FitTo(HIWORD(wParam));
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(handle_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return TRUE;
    }
    case WM_CLOSE:
      DestroyWindow(handle_);
      return TRUE;
    case WM_DESTROY:
      handle_ = nullptr;
      PostQuitMessage(0);
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT CALLBACK TForm1::MemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                  DWORD_PTR data) {
  auto* self = reinterpret_cast<TForm1*>(data);
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    switch (EditKeyOf(MSG{window, message, wParam, lParam, 0, {}})) {
      case EditKey::Undo:
        self->UndoText();
        return 0;
      case EditKey::Redo:
        self->RedoText();
        return 0;
      case EditKey::None:
        break;
    }
  }
  // The character of Alt+Backspace, which the EDIT would take as its own undo.
  if (message == WM_SYSCHAR && wParam == VK_BACK) return 0;
  if (message == WM_CHAR && IsUndoCharacter(wParam) && GetKeyState(VK_CONTROL) < 0) return 0;
  if (message == WM_CHAR && wParam == DeleteWordCharacter) {
    self->memo_.DeleteWordBefore();
    return 0;
  }
  // Whoever asks the control to undo gets the history's.
  if (message == EM_UNDO || message == WM_UNDO) return self->UndoText() ? TRUE : FALSE;
  if (message == EM_CANUNDO) return self->memo_.CanUndo() ? TRUE : FALSE;
  // The system's menu of an EDIT undoes by the control's own level, and has no redo.
  if (message == WM_CONTEXTMENU) {
    self->memo_.ShowMenu(lParam);
    return 0;
  }
  // In a dialog a multi-line edit closes the window on Esc; the text area does not.
  if ((message == WM_KEYDOWN || message == WM_CHAR) && wParam == VK_ESCAPE) return 0;
  // Nor does the dialog select the whole text when Tab brings the focus in,
  // where typing would then replace it.
  if (message == WM_GETDLGCODE) return DefSubclassProc(window, message, wParam, lParam) & ~DLGC_HASSETSEL;
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, MemoProc, MemoSubclassId);
  return self->memo_.Pass(window, message, wParam, lParam);
}

void TForm1::btEncodeClick(HWND Sender) {
  const std::int32_t Step = seN.Value();
  const LONG_PTR Tag = GetWindowLongPtrW(Sender, GWLP_USERDATA);
  ShiftText(step::EncodeOf(Tag), Step);
}

void TForm1::ShiftText(bool Encode, std::int32_t Step) {
  if (const auto error = shift::StepError(Step)) {
    ShowError(handle_, *error);
    return;
  }

  const int length = GetWindowTextLengthW(mmText);
  if (!step::ClickFits(static_cast<std::uint64_t>(length), AvailableMemory(), step::Win32ClickCost)) {
    ShowError(handle_, std::string(step::TextTooLargeMessage));
    return;
  }
  bool tooLarge = false;
  {
    const BusyCursor busy(length >= step::BusyTextLength);
    const MemoHistory::Own own(memo_);
    try {
      std::u16string text = win32::WindowText16(mmText);
      const std::u16string_view kept = shift::Trimmed(text);
      std::u16string result(kept.size(), u'\0');
      shift::ShiftLettersTo(kept, Encode, Step, result.data());
      if (result == text) return;
      if (!win32::ReplaceText(mmText, result) || own.OutOfSpace()) {
        // The control keeps its text when it cannot grow; should it hold
        // anything else, even of the same length, the text before goes back.
        // Nothing was recorded: the history is as it was.
        tooLarge = true;
        std::u16string().swap(result);
        if (!Holds(mmText, text)) SetWindowTextW(mmText, reinterpret_cast<const wchar_t*>(text.c_str()));
      } else {
        // Only now that the control took it is the click a step of the history.
        memo_.RecordClick(std::move(text), std::move(result));
      }
    } catch (const std::bad_alloc&) {
      // Nothing was put into the control before the copies were had.
      tooLarge = true;
    }
  }
  if (tooLarge) ShowError(handle_, std::string(step::TextTooLargeMessage));
}
