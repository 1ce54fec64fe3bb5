// The text area's history in the Win32 window at 1 and 10 MB, each figure
// beside the one it is held to, measured side by side in this one process:
// a click, and its undo and redo; a typed word's undo and redo beside the
// click; a typed key in the text area beside the same key in a bare EDIT of
// the same text and styles, which keeps no history. Medians of a few runs,
// each until the message queue is idle. Needs a display (bench/win32/run.sh
// history runs it under Wine on a virtual one).
#include "bench/win32/form_bench.h"
#include "ui/win32/uMain_ids.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

double Time(const std::function<void()>& work) {
  Settle();
  const double start = NowMs();
  work();
  Settle();
  return NowMs() - start;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  const ShownForm form;
  const HWND memo = form.Control(IDC_MMTEXT);
  const HWND encode = form.Control(IDC_BTENCODE);
  const RECT area = form.PlaceOf(IDC_MMTEXT);
  const HWND bare = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"Edit", L"", static_cast<DWORD>(GetWindowLongPtrW(memo, GWL_STYLE)), area.left, area.top,
      area.right - area.left, area.bottom - area.top, form.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(bare, EM_SETLIMITTEXT, 0, 0);
  SendMessageW(bare, WM_SETFONT, SendMessageW(memo, WM_GETFONT, 0, 0), FALSE);

  std::printf("Times in ms, medians; Wine's controls, not Windows'.\n");
  std::printf("%6s %8s %10s %10s %11s %11s %8s %9s | %13s %13s %10s\n", "size", "click", "undo click", "redo click",
              "undo typing", "redo typing", "key", "bare key", "typing/click", "undo/click", "key/bare");
  std::fflush(stdout);
  for (const double megabytes : {1.0, 10.0}) {
    const auto units = static_cast<std::size_t>(megabytes * 1e6 / sizeof(char16_t));
    const std::wstring text = AreaText(units);
    SetWindowTextW(memo, text.c_str());
    SetWindowTextW(bare, text.c_str());
    SetFocus(encode);
    std::vector<double> click;
    std::vector<double> undoClick;
    std::vector<double> redoClick;
    std::vector<double> undoTyping;
    std::vector<double> redoTyping;
    std::vector<double> key;
    std::vector<double> bareKey;
    for (int run = 0; run < 3; ++run) {
      click.push_back(Time([&] { SendMessageW(encode, BM_CLICK, 0, 0); }));
      undoClick.push_back(Time([&] { SendMessageW(memo, WM_UNDO, 0, 0); }));
      redoClick.push_back(Time([&] { PressRedo(memo); }));
      // A word typed in the middle of the text, one step, undone and redone.
      const auto middle = static_cast<LPARAM>(units / 2);
      SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(middle), middle);
      SendMessageW(bare, EM_SETSEL, static_cast<WPARAM>(middle), middle);
      for (const wchar_t c : std::wstring(L"слово")) {
        key.push_back(Time([&] { SendMessageW(memo, WM_CHAR, c, 0); }));
        bareKey.push_back(Time([&] { SendMessageW(bare, WM_CHAR, c, 0); }));
      }
      undoTyping.push_back(Time([&] { SendMessageW(memo, WM_UNDO, 0, 0); }));
      redoTyping.push_back(Time([&] { PressRedo(memo); }));
      SendMessageW(memo, WM_UNDO, 0, 0);
    }
    const double c = Median(click);
    const double uc = Median(undoClick);
    const double ut = std::max(Median(undoTyping), Median(redoTyping));
    std::printf("%3.0f MB %8.1f %10.1f %10.1f %11.2f %11.2f %8.2f %9.2f | %13.3f %13.2f %10.2f\n", megabytes, c, uc,
                Median(redoClick), Median(undoTyping), Median(redoTyping), Median(key), Median(bareKey), ut / c,
                std::max(uc, Median(redoClick)) / c, Median(key) / Median(bareKey));
    std::fflush(stdout);
  }
  DestroyWindow(bare);
  return 0;
}
