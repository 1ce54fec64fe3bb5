// Looks into the running program's window from outside, for the black-box
// test: the texts, places and focus of its controls, and the error box. It
// mostly reads; the test drives the window with real X input, and posts only
// the messages that X input cannot make under Wine. Its "shift" command gives
// what a click must make of a text, from the letter shift.
//
//   probe text CONTROL FILE [N]  the control's whole text (or its first N units), UTF-16LE, into FILE
//   probe length CONTROL         the length of the control's text
//   probe selection CONTROL      the selection's start and end
//   probe rect CONTROL           left top right bottom on the screen
//   probe client                 the window's client area on the screen
//   probe focus                  the name of the control with the focus
//   probe caret                  the caret's left top right bottom on the screen
//   probe menu                   the shown pop-up menu's left top right bottom on the screen, or exit 1
//   probe error                  the text of an open error box (UTF-8), or exit 1
//   probe refusals               how many typed characters the step box refused
//   probe post CONTROL MSG WPARAM    posts the message (numbers, 0x for hex) to the control
//   probe settext CONTROL FILE   sets the control's text to the UTF-16LE FILE
//   probe memory                 the program's peak commit and working set, in MB
//   probe shift IN OUT ENCODE STEP   ShiftLetters of the UTF-16LE file IN into OUT
//   probe texts TITLE            the texts of the shown controls of every shown window so titled
//   probe button TITLE CAPTION   the middle of the shown button so captioned (without its &), on the screen
//   probe checked TITLE CAPTION  whether the shown button (radio or check box) so captioned is checked
//   probe elevation              the token of the program's process: full, limited or default
//   probe hold FILE SECONDS      keeps FILE open, shared with nobody, for SECONDS (as a virus scanner may)
//   probe desktop PROGRAM [ARG...]  runs PROGRAM as the desktop of an administrator's account
//                                does where UAC is on, prints "started full" or "started limited"
//                                and exits with its exit status
//
// The words after the command are read as UTF-8 from the wide command line,
// whatever the code page of the Wine prefix.
#include "shift/shift.h"
#include "ui/win32/uMain_ids.h"

#include <windows.h>
// After windows.h, which they build on.
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Control {
  std::string_view name;
  int id;
};

constexpr std::array<Control, 8> Controls{{{"Panel1", IDC_PANEL1},
                                           {"mmText", IDC_MMTEXT},
                                           {"Label1", IDC_LABEL1},
                                           {"seN", IDC_SEN},
                                           {"seNSpin", IDC_SEN_SPIN},
                                           {"Label2", IDC_LABEL2},
                                           {"btEncode", IDC_BTENCODE},
                                           {"btDecode", IDC_BTDECODE}}};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "probe: %s\n", what);
  std::exit(2);
}

HWND Form() {
  const HWND form = FindWindowW(L"#32770", L"Буквосдвиг");
  if (!form) Fail("no window titled Буквосдвиг");
  return form;
}

HWND ControlNamed(std::string_view name) {
  for (const Control& control : Controls)
    if (control.name == name) return GetDlgItem(Form(), control.id);
  Fail("no such control");
}

// The text through WM_GETTEXT, which Windows carries across processes.
std::wstring TextOf(HWND window, std::size_t most = SIZE_MAX) {
  const auto length = std::min(most, static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)));
  std::wstring text(length + 1, L'\0');
  const auto copied =
      static_cast<std::size_t>(SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(copied);
  return text;
}

void WriteUtf16(const char* path, std::u16string_view text) {
  std::ofstream out(path, std::ios::binary);
  for (char16_t unit : text) {
    out.put(static_cast<char>(unit & 0xFF));
    out.put(static_cast<char>(unit >> 8));
  }
  if (!out) Fail("cannot write the file");
}

std::u16string ReadUtf16(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return text;
}

std::u16string_view View(const std::wstring& text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

void PrintRect(const RECT& rect) { std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom); }

BOOL CALLBACK PrintMessageText(HWND child, LPARAM found) {
  std::array<wchar_t, 16> className{};
  GetClassNameW(child, className.data(), static_cast<int>(className.size()));
  if (std::wstring_view(className.data()) != L"Static") return TRUE;
  const std::wstring text = TextOf(child);
  if (text.empty()) return TRUE;
  std::string utf8(text.size() * 3, '\0');
  utf8.resize(
      static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                                                   static_cast<int>(utf8.size()), nullptr, nullptr)));
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

// The commands, one function each; argv[0] is the command's name.
int Text(int argc, char** argv) {
  const std::size_t most = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : SIZE_MAX;
  WriteUtf16(argv[2], View(TextOf(ControlNamed(argv[1]), most)));
  return 0;
}

int Length(int /*argc*/, char** argv) {
  std::printf("%lld\n", static_cast<long long>(SendMessageW(ControlNamed(argv[1]), WM_GETTEXTLENGTH, 0, 0)));
  return 0;
}

int Selection(int /*argc*/, char** argv) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(ControlNamed(argv[1]), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  std::printf("%lu %lu\n", start, end);
  return 0;
}

int Rect(int /*argc*/, char** argv) {
  RECT rect;
  GetWindowRect(ControlNamed(argv[1]), &rect);
  PrintRect(rect);
  return 0;
}

int Client(int /*argc*/, char** /*argv*/) {
  RECT rect;
  GetClientRect(Form(), &rect);
  MapWindowPoints(Form(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
  PrintRect(rect);
  return 0;
}

int Focus(int /*argc*/, char** /*argv*/) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(Form(), nullptr), &info)) Fail("no thread information");
  const int id = GetDlgCtrlID(info.hwndFocus);
  for (const Control& control : Controls)
    if (control.id == id && info.hwndFocus)
      std::printf("%.*s\n", static_cast<int>(control.name.size()), control.name.data());
  return 0;
}

int Caret(int /*argc*/, char** /*argv*/) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(Form(), nullptr), &info) || !info.hwndCaret) Fail("no caret");
  MapWindowPoints(info.hwndCaret, nullptr, reinterpret_cast<POINT*>(&info.rcCaret), 2);
  PrintRect(info.rcCaret);
  return 0;
}

int Menu(int /*argc*/, char** /*argv*/) {
  HWND menu = nullptr;
  while ((menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)))
    if (IsWindowVisible(menu)) {
      RECT rect;
      GetWindowRect(menu, &rect);
      PrintRect(rect);
      return 0;
    }
  return 1;
}

int Error(int /*argc*/, char** /*argv*/) {
  const HWND box = FindWindowW(L"#32770", L"Error");
  bool found = false;
  if (box) EnumChildWindows(box, PrintMessageText, reinterpret_cast<LPARAM>(&found));
  return found ? 0 : 1;
}

int Refusals(int /*argc*/, char** /*argv*/) {
  std::printf("%llu\n", static_cast<unsigned long long>(
                            reinterpret_cast<std::uintptr_t>(GetPropW(ControlNamed("seN"), L"Bukvosdvig.Refusals"))));
  return 0;
}

int Post(int /*argc*/, char** argv) {
  const auto message = static_cast<UINT>(std::strtoul(argv[2], nullptr, 0));
  const auto wParam = static_cast<WPARAM>(std::strtoull(argv[3], nullptr, 0));
  if (!PostMessageW(ControlNamed(argv[1]), message, wParam, 1)) Fail("cannot post");
  return 0;
}

int SetText(int /*argc*/, char** argv) {
  const std::u16string text = ReadUtf16(argv[2]);
  SendMessageW(ControlNamed(argv[1]), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return 0;
}

int Memory(int /*argc*/, char** /*argv*/) {
  DWORD id = 0;
  GetWindowThreadProcessId(Form(), &id);
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, id);
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!process || !GetProcessMemoryInfo(process, &counters, sizeof counters)) Fail("no memory counters");
  CloseHandle(process);
  constexpr double MB = 1024.0 * 1024.0;
  std::printf("peak commit %.0f MB, peak working set %.0f MB, commit %.0f MB\n",
              static_cast<double>(counters.PeakPagefileUsage) / MB,
              static_cast<double>(counters.PeakWorkingSetSize) / MB, static_cast<double>(counters.PagefileUsage) / MB);
  return 0;
}

int Shift(int /*argc*/, char** argv) {
  WriteUtf16(argv[2], shift::ShiftLetters(ReadUtf16(argv[1]), std::string_view(argv[3]) == "1", std::atoi(argv[4])));
  return 0;
}

std::wstring Wide(std::string_view utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                           wide.data(), static_cast<int>(wide.size()))));
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  std::string utf8(wide.size() * 3, '\0');
  utf8.resize(
      static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                                                   static_cast<int>(utf8.size()), nullptr, nullptr)));
  return utf8;
}

// The shown top-level windows titled so, the installer's and its message boxes
// (whose title NSIS ends with a blank on some pages).
std::vector<HWND> WindowsTitled(const std::wstring& title) {
  struct Search {
    const std::wstring& title;
    std::vector<HWND> found;
  } search{title, {}};
  EnumWindows(
      [](HWND window, LPARAM found) {
        auto& each = *reinterpret_cast<Search*>(found);
        std::wstring text = TextOf(window);
        while (!text.empty() && text.back() == L' ') text.pop_back();
        if (IsWindowVisible(window) && text == each.title) each.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> ShownChildren(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM list) {
        if (IsWindowVisible(child)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

std::wstring WithoutAmpersands(std::wstring text) {
  std::erase(text, L'&');
  return text;
}

int Texts(int /*argc*/, char** argv) {
  for (HWND window : WindowsTitled(Wide(argv[1])))
    for (HWND child : ShownChildren(window)) {
      const std::wstring text = TextOf(child);
      if (!text.empty()) std::printf("%s\n", Utf8(text).c_str());
    }
  return 0;
}

// The shown button so captioned (without its &) in a window so titled, or nullptr.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the verbs' two arguments, in their order
HWND ButtonCaptioned(const std::wstring& title, const std::wstring& caption) {
  for (HWND window : WindowsTitled(title))
    for (HWND child : ShownChildren(window)) {
      std::array<wchar_t, 16> className{};
      GetClassNameW(child, className.data(), static_cast<int>(className.size()));
      if (std::wstring_view(className.data()) == L"Button" && WithoutAmpersands(TextOf(child)) == caption) return child;
    }
  return nullptr;
}

int Button(int /*argc*/, char** argv) {
  const HWND button = ButtonCaptioned(Wide(argv[1]), Wide(argv[2]));
  if (!button) return 1;
  RECT rect;
  GetWindowRect(button, &rect);
  std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  return 0;
}

int Checked(int /*argc*/, char** argv) {
  const HWND button = ButtonCaptioned(Wide(argv[1]), Wide(argv[2]));
  if (!button) return 1;
  std::printf("%s\n", SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked" : "unchecked");
  return 0;
}

const char* ElevationOf(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) Fail("cannot open the process's token");
  TOKEN_ELEVATION_TYPE type{};
  DWORD size = 0;
  const BOOL known = GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size);
  CloseHandle(token);
  if (known == FALSE) Fail("no elevation type");
  switch (type) {
    case TokenElevationTypeFull:
      return "full";
    case TokenElevationTypeLimited:
      return "limited";
    case TokenElevationTypeDefault:
      break;
  }
  return "default";
}

int Elevation(int /*argc*/, char** /*argv*/) {
  DWORD id = 0;
  GetWindowThreadProcessId(Form(), &id);
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (!process) Fail("cannot open the program's process");
  std::printf("%s\n", ElevationOf(process));
  CloseHandle(process);
  return 0;
}

int Hold(int /*argc*/, char** argv) {
  const HANDLE file =
      CreateFileW(Wide(argv[1]).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("cannot open the file");
  std::printf("holding\n");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) * 1000);
  CloseHandle(file);
  return 0;
}

// Whether the program's manifest asks for administrator rights, which UAC's
// consent then gives it.
bool AsksForAdministrator(const std::wstring& program) {
  const HMODULE image =
      LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!image) Fail("cannot read the program");
  bool asks = false;
  if (const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const auto* const bytes = static_cast<const char*>(LockResource(LoadResource(image, found)));
    const std::string_view manifest(bytes, SizeofResource(image, found));
    asks = manifest.find("requireAdministrator") != std::string_view::npos ||
           manifest.find("highestAvailable") != std::string_view::npos;
  }
  FreeLibrary(image);
  return asks;
}

// The desktop of an administrator's account runs with the limited half of
// the account's token; a program whose manifest asks for more gets the full
// one, as UAC gives it after the consent box. The full token is this
// process's own (Wine's default), the limited one is linked to it.
int Desktop(int argc, char** argv) {
  const std::wstring program = Wide(argv[1]);
  std::wstring commandLine = L"\"" + program + L"\"";
  for (int i = 2; i < argc; ++i) commandLine += L" " + Wide(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  BOOL created = FALSE;
  if (AsksForAdministrator(program)) {
    created = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &started);
  } else {
    HANDLE own = nullptr;
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    HANDLE limited = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &own) ||
        !GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size) ||
        !DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &limited))
      Fail("no limited token");
    created = CreateProcessAsUserW(limited, program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &started);
    CloseHandle(limited);
    CloseHandle(linked.LinkedToken);
    CloseHandle(own);
  }
  if (created == FALSE) Fail("cannot start the program");
  std::printf("started %s\n", ElevationOf(started.hProcess));
  std::fflush(stdout);
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(started.hProcess, &status);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return static_cast<int>(status);
}

// A command's name, how many words it takes after its name (fewest, most), and what it does.
struct Command {
  std::string_view name;
  int fewest;
  int most;
  int (*run)(int argc, char** argv);
};

constexpr std::array Commands{
    Command{"text", 2, 3, Text},        Command{"length", 1, 1, Length},       Command{"selection", 1, 1, Selection},
    Command{"rect", 1, 1, Rect},        Command{"client", 0, 0, Client},       Command{"focus", 0, 0, Focus},
    Command{"error", 0, 0, Error},      Command{"refusals", 0, 0, Refusals},   Command{"post", 3, 3, Post},
    Command{"settext", 2, 2, SetText},  Command{"memory", 0, 0, Memory},       Command{"shift", 4, 4, Shift},
    Command{"caret", 0, 0, Caret},      Command{"menu", 0, 0, Menu},           Command{"texts", 1, 1, Texts},
    Command{"button", 2, 2, Button},    Command{"elevation", 0, 0, Elevation}, Command{"hold", 2, 2, Hold},
    Command{"desktop", 1, 64, Desktop}, Command{"checked", 2, 2, Checked},
};

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  int argc = 0;
  wchar_t** const wide = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> utf8;
  utf8.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) utf8.push_back(Utf8(wide[i]));
  LocalFree(wide);
  std::vector<char*> pointers;
  pointers.reserve(utf8.size() + 1);
  for (std::string& word : utf8) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  char** const argv = pointers.data();
  const std::string_view name = argc > 1 ? argv[1] : "";
  const int words = argc - 2;
  const auto* const command = std::find_if(Commands.begin(), Commands.end(), [&](const Command& each) {
    return each.name == name && words >= each.fewest && words <= each.most;
  });
  if (command == Commands.end()) Fail("unknown command; see probe.cpp");
  return command->run(argc - 1, argv + 1);
}
