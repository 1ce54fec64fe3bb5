// The text area's history in a real TForm1: at the end of its budget, clicks
// on a text long enough that three of them pass the budget, of which the two
// latest stay undoable and the oldest goes, with the typing before it; an
// undo asked for while the control is still taking a message; what WM_UNDO
// answers; Ctrl+Backspace's word; and memory that cannot be had while the
// area takes a key or a paste. Needs a display, so program_test.sh runs it
// under Wine.
#include "edit_history/edit_history.h"
#include "ui/win32/uMain.h"
#include "ui/win32/uMain_ids.h"
#include "ui/win32/wide.h"

#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>

#include <cstddef>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The program's allocations, replaced for this test: counted, or failed
// while a test asks for it.
bool failing = false;
std::size_t allocated = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (failing) throw std::bad_alloc();
  allocated += size;
  if (void* block = HeapAlloc(GetProcessHeap(), 0, size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}
void operator delete(void* block, std::size_t /*size*/) noexcept { operator delete(block); }

namespace {

// While one lives, every allocation of the program fails.
class FailingAllocations {
 public:
  FailingAllocations() { failing = true; }
  ~FailingAllocations() { failing = false; }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

// A real window of the program, the one the test works in.
template <typename Base>
class InWindow : public Base {
 protected:
  void SetUp() override {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    form = std::make_unique<TForm1>(GetModuleHandleW(nullptr));
    ASSERT_NE(form->Handle(), nullptr);
    Form1 = form.get();
    memo = GetDlgItem(form->Handle(), IDC_MMTEXT);
  }
  void TearDown() override { Form1 = nullptr; }

  std::unique_ptr<TForm1> form;
  HWND memo = nullptr;
};

using Window = InWindow<testing::Test>;
using HistoryBudget = Window;
using HistoryInFlight = Window;
using DeleteWord = Window;

void Type(HWND memo, std::wstring_view text) {
  for (const wchar_t c : text) SendMessageW(memo, WM_CHAR, c, 0);
}

// The text set whole (no history before it) and the caret at its end.
void Start(HWND memo, const std::wstring& text) {
  SetWindowTextW(memo, text.c_str());
  SendMessageW(memo, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
}

// What Windows' keyboard makes of Ctrl+Backspace.
void CtrlBackspace(HWND memo) { SendMessageW(memo, WM_CHAR, 0x7F, 0); }

bool Undo(HWND memo) { return SendMessageW(memo, WM_UNDO, 0, 0) != 0; }

TEST_F(HistoryBudget, KeepsTheTwoLatestClicksOfALongText) {
  // A click keeps the text before and after it, 4 bytes a unit: three such
  // steps pass the budget, two do not.
  const std::size_t units = EditHistoryBudgetBytes / 12 + 1000;
  std::wstring text;
  while (text.size() < units) text += L"Съешь же ещё этих мягких булок\r\n";
  SetWindowTextW(memo, text.c_str());
  SendMessageW(memo, EM_SETSEL, 0, 0);
  SendMessageW(memo, WM_CHAR, L'ж', 0);  // a step older than every click

  std::vector<std::wstring> texts{win32::WindowText(memo)};
  for (int click = 0; click < 3; ++click) {
    form->ShiftText(true, 1);
    texts.push_back(win32::WindowText(memo));
    ASSERT_NE(texts.back(), texts[texts.size() - 2]);
  }
  const bool first = SendMessageW(memo, WM_UNDO, 0, 0) != 0;
  const bool second = SendMessageW(memo, WM_UNDO, 0, 0) != 0;
  const bool third = SendMessageW(memo, WM_UNDO, 0, 0) != 0;
  EXPECT_TRUE(first && second) << "the two latest clicks are undone";
  EXPECT_FALSE(third) << "nothing before them";
  EXPECT_TRUE(win32::WindowText(memo) == texts[1]) << "the text after the first click";
}

// The control's own undo character, sent without Ctrl held (as a program or
// an input method may): the EDIT asks itself to undo while it takes the
// character, and that undo must neither act on a text about to be recorded
// nor be recorded as typing.
TEST_F(HistoryInFlight, AnUndoAskedWhileAMessageIsTakenChangesNothing) {
  SetWindowTextW(memo, L"0abcd");
  SendMessageW(memo, EM_SETSEL, 1, 5);
  SendMessageW(memo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"X"));
  ASSERT_TRUE(win32::WindowText(memo) == L"0X");
  SendMessageW(memo, WM_CHAR, 0x1A, 0);
  EXPECT_TRUE(win32::WindowText(memo) == L"0X") << "the character's own undo";
  SendMessageW(memo, WM_UNDO, 0, 0);
  EXPECT_TRUE(win32::WindowText(memo) == L"0abcd") << "the replacement undone";
  SendMessageW(memo, WM_UNDO, 0, 0);
  EXPECT_TRUE(win32::WindowText(memo) == L"0abcd") << "nothing before it";
}

}  // namespace

namespace {

// The text area with "ab" typed in, as each case then changes it.
struct UndoCase {
  const char* name;
  void (*prepare)(HWND memo);
  bool undone;           // what WM_UNDO answers
  const wchar_t* after;  // the text after it
};

void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

using UndoAnswer = InWindow<testing::TestWithParam<UndoCase>>;

// A text changed where no notice tells of it, in the control's own buffer.
void ChangedUnseen(HWND memo) {
  auto* const buffer = reinterpret_cast<HLOCAL>(SendMessageW(memo, EM_GETHANDLE, 0, 0));
  auto* const text = static_cast<wchar_t*>(LocalLock(buffer));
  text[1] = L'X';
  LocalUnlock(buffer);
}

// A replacement of the whole text, whose undo the control, held to one
// character, cannot take.
void UndoBeyondTheLimit(HWND memo) {
  SendMessageW(memo, EM_SETSEL, 0, -1);
  SendMessageW(memo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"x"));
  SendMessageW(memo, EM_SETLIMITTEXT, 1, 0);
}

TEST_P(UndoAnswer, SaysWhetherAStepWasUndone) {
  Start(memo, L"");
  Type(memo, L"ab");
  GetParam().prepare(memo);
  EXPECT_EQ(Undo(memo), GetParam().undone);
  EXPECT_TRUE(win32::WindowText(memo) == GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, UndoAnswer,
                         testing::Values(UndoCase{"Typing", [](HWND) {}, true, L""},
                                         UndoCase{"NothingLeft", [](HWND memo) { Undo(memo); }, false, L""},
                                         UndoCase{"TextChangedUnseen", ChangedUnseen, false, L"aX"},
                                         UndoCase{"ControlCannotTakeIt", UndoBeyondTheLimit, false, L"x"}),
                         [](const testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

struct WordCase {
  const char* name;
  const wchar_t* text;  // the caret at its end
  const wchar_t* left;  // after Ctrl+Backspace
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

using WordBefore = InWindow<testing::TestWithParam<WordCase>>;

// The blanks that end the word are the history's own (IsBlank), as typing
// is grouped by them.
TEST_P(WordBefore, EndsAtTheHistorysBlanks) {
  Start(memo, GetParam().text);
  CtrlBackspace(memo);
  EXPECT_TRUE(win32::WindowText(memo) == GetParam().left);
  EXPECT_TRUE(Undo(memo)) << "one step";
  EXPECT_TRUE(win32::WindowText(memo) == GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Blanks, WordBefore,
                         testing::Values(WordCase{"Space", L"один два", L"один "},
                                         WordCase{"BlanksAfterTheWord", L"один два \r\n\t", L"один "},
                                         WordCase{"NoBreakSpace", L"один\u00A0два", L"один\u00A0"},
                                         WordCase{"IdeographicSpace", L"один\u3000два", L"один\u3000"},
                                         WordCase{"EmSpace", L"один\u2003два", L"один\u2003"},
                                         WordCase{"HairSpace", L"один\u200Aдва", L"один\u200A"},
                                         WordCase{"VerticalTabIsNoBlank", L"один\vдва", L""},
                                         WordCase{"LineSeparatorIsNoBlank", L"один\u2028два", L""}),
                         [](const testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

// At the end of a long text, the word is read back from the caret: nothing
// of the text before it is copied.
TEST_F(DeleteWord, ReadsOnlyTheWordBeforeTheCaret) {
  std::wstring text;
  while (text.size() < 1'000'000) text += L"слово слово слово слово слово слово слово\r\n";
  text += L"последнее";
  Start(memo, text);
  allocated = 0;
  CtrlBackspace(memo);
  const std::size_t bytes = allocated;
  EXPECT_EQ(static_cast<std::size_t>(GetWindowTextLengthW(memo)), text.size() - 9);
  EXPECT_LT(bytes, std::size_t{64} << 10) << "the text before the word is 2 MB";
}

// Memory that cannot be had while the area takes a key or a paste: the
// control takes it all the same, the program goes on with its text, and the
// history, which could not follow, starts again after it.
struct MemoryCase {
  const char* name;
  void (*send)(HWND memo);
  const wchar_t* after;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

void TypedKey(HWND memo) {
  const FailingAllocations failing;
  SendMessageW(memo, WM_CHAR, L'h', 0);
}

void Paste(HWND memo) {
  const std::wstring text = L" и вставка";
  if (OpenClipboard(nullptr) == FALSE) return;
  EmptyClipboard();
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  auto* const to = static_cast<wchar_t*>(GlobalLock(block));
  text.copy(to, text.size());
  to[text.size()] = L'\0';
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  const FailingAllocations failing;
  SendMessageW(memo, WM_PASTE, 0, 0);
}

using WithoutMemory = InWindow<testing::TestWithParam<MemoryCase>>;

TEST_P(WithoutMemory, EmptiesTheHistoryAndKeepsTheText) {
  Start(memo, L"");
  Type(memo, L"abcdefg");  // one step, which a letter more makes grow
  GetParam().send(memo);
  EXPECT_TRUE(win32::WindowText(memo) == GetParam().after);
  EXPECT_FALSE(SendMessageW(memo, EM_CANUNDO, 0, 0)) << "the history emptied";
  Type(memo, L"!");
  EXPECT_TRUE(Undo(memo)) << "and recording again";
  EXPECT_TRUE(win32::WindowText(memo) == GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Messages, WithoutMemory,
                         testing::Values(MemoryCase{"TypedKey", TypedKey, L"abcdefgh"},
                                         MemoryCase{"Paste", Paste, L"abcdefg и вставка"}),
                         [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

}  // namespace
