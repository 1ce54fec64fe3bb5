// Random texts over the characters most likely to be mistaken for letters or
// blanks: whatever the text and the step, a round trip gives back the trimmed
// text and only the 64 letters ever change, each within its own alphabet.
#include "shift/shift.h"
#include "support/reference_shift.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<char16_t> Pool() {
  std::vector<char16_t> pool;
  for (char16_t c = 0x0400; c <= 0x045F; ++c) pool.push_back(c);  // all of Cyrillic's first block, Ё/ё included
  for (const char16_t c : {u'\0', u'\t', u'\n', u'\r', u'\v', u'\f', u' ', u'\x1F', u'\x7F', u'\u00A0', u'\u2028',
                           u'\u2029', u'\uFEFF', u'a', u'Z', u'0', u'!', u'\u03A9', u'\uFFFF'})
    pool.push_back(c);
  return pool;
}

std::u16string RandomText(std::mt19937& random, const std::vector<char16_t>& pool) {
  std::uniform_int_distribution<int> length(0, 200);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() + 2);
  std::u16string text;
  for (int n = length(random); n > 0; --n) {
    const std::size_t choice = pick(random);
    if (choice < pool.size()) {
      text += pool[choice];
    } else if (choice == pool.size()) {
      text += u"\U0001F600";  // a surrogate pair
    } else {
      text += static_cast<char16_t>(choice == pool.size() + 1 ? 0xD83D : 0xDE00);  // a lone half
    }
  }
  return text;
}

using reference::IsLetter;
using reference::IsUpper;

class RandomTexts : public testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomTexts, RoundTripAndOnlyLettersChange) {
  std::mt19937 random(GetParam());
  const std::vector<char16_t> pool = Pool();
  for (int round = 0; round < 50; ++round) {
    const std::u16string text = RandomText(random, pool);
    const std::u16string trimmed = reference::Trim(text);
    for (std::int32_t step = 1; step <= 31; ++step) {
      const std::u16string encoded = shift::ShiftLetters(text, true, step);
      ASSERT_EQ(encoded.size(), trimmed.size());
      for (std::size_t i = 0; i < trimmed.size(); ++i) {
        if (IsLetter(trimmed[i])) {
          ASSERT_NE(encoded[i], trimmed[i]) << "step " << step << " at " << i;
          ASSERT_TRUE(IsLetter(encoded[i]) && IsUpper(encoded[i]) == IsUpper(trimmed[i])) << "step " << step;
        } else {
          ASSERT_EQ(encoded[i], trimmed[i]) << "step " << step << " at " << i;
        }
      }
      ASSERT_EQ(shift::ShiftLetters(encoded, false, step), trimmed) << "step " << step;

      // The same shift into storage of the caller's, after the same trim.
      const std::u16string_view kept = shift::Trimmed(text);
      ASSERT_EQ(kept, trimmed);
      std::u16string into(kept.size(), u'\0');
      shift::ShiftLettersTo(kept, true, step, into.data());
      ASSERT_EQ(into, encoded) << "step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomTexts, testing::Values(1U, 2U, 3U, 20261222U));

}  // namespace
