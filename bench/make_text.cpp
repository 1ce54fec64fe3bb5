// Writes the benchmarks' mixed text as UTF-8, for comparing against other tools.
// Usage: make_text CODE_UNITS [--no-emoji]
#include "support/sample_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The lead byte's high bits tell the sequence length, and each later byte carries six bits under
// 0x80: U+044F becomes 0xC0|0x11, 0x80|0x0F, that is D1 8F.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CODE_UNITS [--no-emoji]\n", argv[0]);
    return 2;
  }
  const bool emoji = !(argc > 2 && std::string_view(argv[2]) == "--no-emoji");
  const std::u16string text = sample::MixedText(std::strtoull(argv[1], nullptr, 10), emoji);

  std::string utf8;
  // Two bytes per unit covers ASCII, Cyrillic and surrogate pairs (four bytes for two units);
  // three-byte characters may make the string grow.
  utf8.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Joins a surrogate pair, the increment consuming its second unit: D83D DE00 gives 0x10000 +
    // 0xF400 + 0x200 = 0x1F600. The bound keeps that read inside the text.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    AppendUtf8(utf8, c);
  }
  // A short write exits with 1, distinct from 2 for wrong usage.
  return std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size() ? 0 : 1;
}
