// What the Win32 window's process really holds while its text area's history
// grows: at each "measure" line it prints, bench/win32/run.sh memory reads the
// resident size that Linux counts for Wine's process and its peak, and prints
// them above the size at the start, beside the history's budget. 20,000
// clicks on a short text; 30 pastes (select all, WM_PASTE from the clipboard)
// of two 10 MB texts in turn; 50 rounds of undo and redo of a click on 1 MB.
// Needs a display (bench/win32/run.sh memory runs it under Wine on a virtual
// one).
#include "bench/win32/form_bench.h"
#include "edit_history/edit_history.h"
#include "ui/win32/uMain_ids.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr double MiB = 1024.0 * 1024.0;

// Asks bench/win32/run.sh, which reads this from the process's output, to
// read what Linux counts the process as holding now, and waits until it has:
// the process's own counters under Wine follow little of the heap, and a file
// it opens, even /proc/self, is opened by Wine's server, another process.
void Measure(const std::string& what) {
  std::printf("measure %s\n", what.c_str());
  std::fflush(stdout);
  for (int c = std::getchar(); c != '\n' && c != EOF;) c = std::getchar();
}

// The system owns the memory once it took it; where it did not, the
// benchmark ends, and the memory with it.
bool ToClipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  bool done = false;
  if (memory) {
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    done = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  }
  CloseClipboard();
  return done;
}

// The text area's first 64 code units.
std::wstring Start(HWND memo) {
  wchar_t start[65] = {};
  SendMessageW(memo, WM_GETTEXT, 65, reinterpret_cast<LPARAM>(start));
  return start;
}

}  // namespace

int main() {
  const ShownForm form;
  const HWND memo = form.Control(IDC_MMTEXT);
  const HWND encode = form.Control(IDC_BTENCODE);
  std::printf("The history's budget: %.0f MiB.\n", static_cast<double>(EditHistoryBudgetBytes) / MiB);

  const std::wstring shortText = AreaText(143);
  SetWindowTextW(memo, shortText.c_str());
  Settle();
  std::printf("20,000 clicks on %zu code units:\n", shortText.size());
  Measure("at the start");
  const double clicksStart = NowMs();
  for (int click = 1; click <= 20000; ++click) {
    SendMessageW(encode, BM_CLICK, 0, 0);
    if (click % 100 == 0) Settle();
    if (click % 5000 == 0) Measure("after " + std::to_string(click) + " clicks");
  }
  std::printf("  %.1f s in all\n", (NowMs() - clicksStart) / 1000.0);

  const std::size_t units = 5000000;
  const std::wstring texts[] = {AreaText(units), AreaText(units + 1)};
  std::printf("30 pastes of 10 MB over the whole text (the two texts beside it: %.0f MiB):\n",
              2.0 * static_cast<double>(units) * sizeof(wchar_t) / MiB);
  Measure("before the pastes");
  const double pastesStart = NowMs();
  for (int paste = 1; paste <= 30; ++paste) {
    if (!ToClipboard(form.Handle(), texts[paste % 2])) {
      std::printf("the clipboard refused the text\n");
      return 1;
    }
    SetFocus(memo);
    SendMessageW(memo, EM_SETSEL, 0, -1);
    SendMessageW(memo, WM_PASTE, 0, 0);
    Settle();
    if (GetWindowTextLengthW(memo) != static_cast<int>(texts[paste % 2].size())) {
      std::printf("paste %d left %d code units\n", paste, GetWindowTextLengthW(memo));
      return 1;
    }
    if (paste % 5 == 0) Measure("after " + std::to_string(paste) + " pastes");
  }
  std::printf("  %.1f s in all\n", (NowMs() - pastesStart) / 1000.0);

  // At 1 MB: a whole-text replacement under Wine takes 2 s there, 19 s at 10 MB.
  std::printf("50 rounds of undo and redo of a click on 1 MB:\n");
  if (!ToClipboard(form.Handle(), AreaText(500000))) return 1;
  SetFocus(memo);
  SendMessageW(memo, EM_SETSEL, 0, -1);
  SendMessageW(memo, WM_PASTE, 0, 0);
  Settle();
  const std::wstring pasted = Start(memo);
  SendMessageW(encode, BM_CLICK, 0, 0);
  Settle();
  const std::wstring clicked = Start(memo);
  Measure("after the click");
  for (int round = 1; round <= 50; ++round) {
    SendMessageW(memo, WM_UNDO, 0, 0);
    Settle();
    const bool undone = Start(memo) == pasted;
    SetFocus(memo);
    PressRedo(memo);
    Settle();
    if (!undone || Start(memo) != clicked) {
      std::printf("round %d did not undo and redo the click\n", round);
      return 1;
    }
    if (round % 10 == 0) Measure("after " + std::to_string(round) + " rounds");
  }
  return 0;
}
