// The step box's reading of its text against a plain reference built on
// std::from_chars: never a crash, always the same answer.
#include "fuzz/fuzz_input.h"
#include "step/step_text.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace {

std::optional<std::int32_t> Reference(std::u16string_view text) {
  std::string ascii;
  for (const char16_t c : text) {
    if (c > 0x7F) return std::nullopt;  // no number has a character beyond ASCII
    ascii += static_cast<char>(c);
  }
  std::string_view rest(ascii);
  const std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  rest.remove_prefix(start);

  const bool negative = rest.front() == '-';
  if (rest.front() == '+' || rest.front() == '-') rest.remove_prefix(1);
  int base = 10;
  if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
    base = 16;
    rest.remove_prefix(1);
  } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
    base = 16;
    rest.remove_prefix(2);
  }
  // from_chars would take a sign of its own for a signed type; the magnitude is unsigned.
  if (rest.empty() || rest.front() == '+' || rest.front() == '-') return std::nullopt;

  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base);
  if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  if (negative) {
    if (magnitude > std::uint64_t{INT32_MAX} + 1) return std::nullopt;
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  }
  if (magnitude > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = fuzz::Utf16(data, size);
  fuzz::Require(step::ReadInteger(text) == Reference(text));
  return 0;
}
