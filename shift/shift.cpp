#include "shift/shift.h"

#include <algorithm>
#include <iterator>

namespace shift {
namespace {

constexpr std::uint32_t AlphabetSize = UpperLast - UpperFirst + 1;
static_assert(AlphabetSize == 32 && LowerLast - LowerFirst + 1 == AlphabetSize);
static_assert(LowerFirst == UpperLast + 1, "the two alphabets are one block of 64");

constexpr bool IsBlank(char16_t c) { return c <= u' '; }

// Branch-free so that the loop over a text vectorises: the two alphabets form
// one block of 64 code units from UpperFirst, bit 5 of the offset is the case
// and the low 5 bits are the index within the alphabet.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a code unit and a count, each call passes Delta()
constexpr char16_t ShiftOne(char16_t c, std::uint16_t delta) {
  const auto offset = static_cast<std::uint16_t>(c - UpperFirst);
  const auto moved =
      static_cast<char16_t>(UpperFirst + ((offset & AlphabetSize) | ((offset + delta) & (AlphabetSize - 1))));
  return offset < 2 * AlphabetSize ? moved : c;
}

// The whole shift as one value added to a letter's index, taken modulo 32.
// Unsigned arithmetic keeps every int32 step, INT32_MIN included, defined.
constexpr std::uint16_t Delta(bool encode, std::int32_t step) {
  const auto forward = static_cast<std::uint32_t>(step) % AlphabetSize;
  return static_cast<std::uint16_t>(encode ? forward : (AlphabetSize - forward) % AlphabetSize);
}

// Builds the result in one pass: std::u16string(first, last) with forward
// iterators sizes the string once and writes each code unit straight away,
// without the zero fill that sizing it first would cost.
class ShiftingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char16_t;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = char16_t;

  ShiftingIterator() = default;
  ShiftingIterator(const char16_t* at, std::uint16_t delta) : at_(at), delta_(delta) {}
  char16_t operator*() const { return ShiftOne(*at_, delta_); }
  ShiftingIterator& operator++() {
    ++at_;
    return *this;
  }
  ShiftingIterator operator++(int) {
    ShiftingIterator before = *this;
    ++at_;
    return before;
  }
  friend bool operator==(const ShiftingIterator& a, const ShiftingIterator& b) { return a.at_ == b.at_; }

 private:
  const char16_t* at_ = nullptr;
  std::uint16_t delta_ = 0;
};

static_assert(std::forward_iterator<ShiftingIterator>);

template <typename Blank>
std::u16string_view TrimmedOf(std::u16string_view Text, Blank isBlank) {
  const auto first = std::find_if_not(Text.begin(), Text.end(), isBlank);
  const auto last = std::find_if_not(Text.rbegin(), std::make_reverse_iterator(first), isBlank).base();
  // A pointer and a length: older standard libraries (libc++ 14, the
  // WebAssembly build's) lack string_view's constructor from two iterators.
  return {Text.data() + (first - Text.begin()), static_cast<std::size_t>(last - first)};
}

}  // namespace

std::u16string_view Trimmed(std::u16string_view Text) { return TrimmedOf(Text, IsBlank); }

std::u16string_view Trimmed(std::u16string_view Text, char16_t LineBreak) {
  return TrimmedOf(Text, [LineBreak](char16_t c) { return IsBlank(c) || c == LineBreak; });
}

std::optional<std::string> StepError(std::int32_t Step) {
  if (MaxStep < Step || Step < MinStep)
    return "Значение шага должно быть от " + std::to_string(MinStep) + " до " + std::to_string(MaxStep) + "!";
  return std::nullopt;
}

std::u16string ShiftLetters(std::u16string_view Text, bool Encode, std::int32_t Step) {
  const std::u16string_view text = Trimmed(Text);
  const std::uint16_t delta = Delta(Encode, Step);
  return std::u16string(ShiftingIterator{text.data(), delta}, ShiftingIterator{text.data() + text.size(), delta});
}

void ShiftLettersTo(std::u16string_view Text, bool Encode, std::int32_t Step, char16_t* Out) {
  const std::uint16_t delta = Delta(Encode, Step);
  std::transform(Text.begin(), Text.end(), Out, [delta](char16_t c) { return ShiftOne(c, delta); });
}

}  // namespace shift
