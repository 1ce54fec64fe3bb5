// One "Кодировать" click on big texts in the Win32 window, end to end, beside
// the other ways the text area could take the same text: the EDIT control's
// EM_REPLACESEL with redrawing on, SetWindowTextW (no undo), and the rich
// edit control (MSFTEDIT_CLASS) of the same size and settings. Each figure is
// the median of a few runs made side by side in this one process, until the
// message queue is idle again. Needs a display (bench/win32/run.sh runs it
// under Wine on a virtual one).
#include "bench/win32/form_bench.h"
#include "ui/win32/memo_text.h"
#include "ui/win32/uMain_ids.h"
#include "ui/win32/wide.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <richedit.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Wine's rich edit takes about 45 s for an undoable 1 MB replacement, so it
// is timed at 1 MB only.
constexpr double RichLimitMB = 1;

// The median time of `work(run)` over the runs, each until the queue is idle.
double Median(int runs, const std::function<void(int)>& work) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    Settle();
    const double start = NowMs();
    work(run);
    Settle();
    times.push_back(NowMs() - start);
    std::fprintf(stderr, "  run %d: %.0f ms\n", run + 1, times.back());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The other ways the text area could take a new text, beside the window's
// own (win32::ReplaceText): the same EM_REPLACESEL with redrawing left on,
// and SetWindowTextW, which keeps no undo.
void ReplaceRedrawing(HWND edit, const std::wstring& text) {
  SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(edit, EM_SETSEL, 0, 0);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void SetPlainText(HWND edit, const std::wstring& text) { SetWindowTextW(edit, text.c_str()); }

void SetRichText(HWND rich, const std::wstring& text, bool undoable) {
  if (!undoable) {
    SetWindowTextW(rich, text.c_str());
    return;
  }
  SendMessageW(rich, WM_SETREDRAW, FALSE, 0);
  SETTEXTEX how{ST_KEEPUNDO | ST_UNICODE, 1200};
  SendMessageW(rich, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how), reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(rich, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(rich, nullptr, TRUE);
}

std::wstring RichText(HWND rich) {
  GETTEXTLENGTHEX length{GTL_USECRLF | GTL_NUMCHARS, 1200};
  const auto units =
      static_cast<std::size_t>(SendMessageW(rich, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
  std::wstring text(units + 1, L'\0');
  GETTEXTEX get{static_cast<DWORD>(text.size() * sizeof(wchar_t)), GT_USECRLF, 1200, nullptr, nullptr};
  text.resize(static_cast<std::size_t>(
      SendMessageW(rich, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

}  // namespace

int main() {
  // The rich edit control's class comes with its library, loaded for the rest of the process.
  const HMODULE richEdit = LoadLibraryW(L"msftedit.dll");
  if (richEdit == nullptr) {
    std::fprintf(stderr, "msftedit.dll, the rich edit control's library, could not be loaded\n");
    return 1;
  }

  const ShownForm form;
  const HWND memo = form.Control(IDC_MMTEXT);
  const HWND encode = form.Control(IDC_BTENCODE);
  const RECT area = form.PlaceOf(IDC_MMTEXT);
  const HWND rich = CreateWindowExW(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
                                    WS_CHILD | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL, area.left,
                                    area.top, area.right - area.left, area.bottom - area.top, form.Handle(), nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  SendMessageW(rich, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);

  std::printf("Times in ms, median of the runs; Wine's controls, not Windows'.\n");
  std::printf("%6s %5s %8s %9s %13s %9s %10s %9s %s\n", "size", "runs", "click", "replace", "replace+draw", "settext",
              "rich undo", "rich set", "rich lossless");
  std::fflush(stdout);
  for (const auto& size : {std::pair{1.0, 3}, std::pair{10.0, 1}}) {
    // Named, not bound: the lambdas below capture them, which clang 14 cannot do for a structured binding.
    const double megabytes = size.first;
    const int runs = size.second;
    const auto units = static_cast<std::size_t>(megabytes * 1e6 / sizeof(char16_t));
    // Two texts of the same size, set in turn, so that each run changes the text.
    const std::array<std::wstring, 2> texts{AreaText(units), AreaText(units + 1).substr(1)};
    const auto other = [&](int run) -> const std::wstring& { return texts[static_cast<std::size_t>(run % 2 == 0)]; };

    SetWindowTextW(memo, texts[0].c_str());
    // Each click shifts the text the click before left.
    const double click = Median(runs, [&](int) { SendMessageW(encode, BM_CLICK, 0, 0); });
    if (win32::WindowText(memo) == texts[0]) {
      std::fprintf(stderr, "the click changed nothing: does the window have the focus?\n");
      return 1;
    }
    SetWindowTextW(memo, texts[0].c_str());
    const auto replace = [&](const std::function<void(HWND, const std::wstring&)>& how) {
      return Median(runs, [&](int run) { how(memo, other(run)); });
    };
    const double undoable = replace(
        [](HWND edit, const std::wstring& text) { win32::ReplaceText(edit, std::u16string(win32::View(text))); });
    const double redrawing = replace(ReplaceRedrawing);
    const double plain = replace(SetPlainText);

    std::printf("%3.0f MB %5d %8.0f %9.0f %13.0f %9.0f", megabytes, runs, click, undoable, redrawing, plain);
    if (megabytes <= RichLimitMB) {
      ShowWindow(memo, SW_HIDE);
      ShowWindow(rich, SW_SHOW);
      SetRichText(rich, texts[0], false);
      const double richUndo = Median(runs, [&](int run) { SetRichText(rich, other(run), true); });
      const double richSet = Median(runs, [&](int run) { SetRichText(rich, other(run), false); });
      const bool lossless = RichText(rich) == other(runs - 1);
      ShowWindow(rich, SW_HIDE);
      ShowWindow(memo, SW_SHOW);
      std::printf(" %10.0f %9.0f %s", richUndo, richSet, lossless ? "yes" : "no");
    } else {
      std::printf(" %10s %9s %s", "-", "-", "-");
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
