// Writes the benchmarks' mixed text as UTF-8, for comparing against other tools.
// Usage: make_text CODE_UNITS [--no-emoji]
#include "support/sample_text.h"
#include "support/utf8.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CODE_UNITS [--no-emoji]\n", argv[0]);
    return 2;
  }
  const bool emoji = !(argc > 2 && std::string_view(argv[2]) == "--no-emoji");
  const std::u16string text = sample::MixedText(std::strtoull(argv[1], nullptr, 10), emoji);

  const std::string utf8 = unicode::Utf8(text);
  return std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size() ? 0 : 1;
}
