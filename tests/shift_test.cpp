/*
 * Checks the letter shift against fixed expectations: 32 upper-case and 32 lower-case letters
 * rotate within their own alphabets, other inner characters pass through, and codes up to 32 are
 * cut from both ends. Table rows drive the parameterised tests, while the looped tests run steps 1
 * to 31 over AllLetters or a mixed text. Because ShiftLetters also trims, a text meant to come
 * back whole must begin and end with a character above 32.
 */
#include "shift/shift.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

using shift::ShiftLetters;
using shift::StepError;

// Ё is U+0401 and ё is U+0451, both outside the unbroken run from А (U+0410) to я (U+044F), so the
// shift leaves them alone.
constexpr char16_t Yo = u'Ё';
constexpr char16_t SmallYo = u'ё';

std::u16string Shifted(char16_t c, bool encode, std::int32_t step) {
  return ShiftLetters(std::u16string(1, c), encode, step);
}

struct LetterCase {
  char16_t from;
  bool encode;
  std::int32_t step;
  char16_t to;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LetterCase. std::dec must come before the step: А forward by 16 prints as "U+410 +16", and in
// hex the step would read 10.
void PrintTo(const LetterCase& c, std::ostream* os) {
  *os << std::hex << "U+" << static_cast<int>(c.from) << (c.encode ? " +" : " -") << std::dec << c.step;
}

class LetterShift : public testing::TestWithParam<LetterCase> {};

TEST_P(LetterShift, MovesWithinItsOwnAlphabet) {
  const LetterCase& c = GetParam();
  EXPECT_EQ(Shifted(c.from, c.encode, c.step), std::u16string(1, c.to));
}

// Both ends of both alphabets, both directions, the smallest, middle and largest step.
INSTANTIATE_TEST_SUITE_P(EndsOfAlphabets, LetterShift,
                         testing::Values(LetterCase{u'А', true, 1, u'Б'}, LetterCase{u'Я', true, 1, u'А'},
                                         LetterCase{u'а', true, 1, u'б'}, LetterCase{u'я', true, 1, u'а'},
                                         LetterCase{u'А', false, 1, u'Я'}, LetterCase{u'Я', false, 1, u'Ю'},
                                         LetterCase{u'а', false, 1, u'я'}, LetterCase{u'я', false, 1, u'ю'},
                                         LetterCase{u'А', true, 16, u'Р'}, LetterCase{u'Я', true, 16, u'П'},
                                         LetterCase{u'а', false, 16, u'р'}, LetterCase{u'я', false, 16, u'п'},
                                         LetterCase{u'А', true, 31, u'Я'}, LetterCase{u'Б', true, 31, u'А'},
                                         LetterCase{u'я', true, 31, u'ю'}, LetterCase{u'Я', false, 31, u'А'},
                                         LetterCase{u'а', false, 31, u'б'}, LetterCase{u'ю', false, 31, u'я'}));

// Every letter of both alphabets.
std::u16string AllLetters() {
  // The lower-case alphabet follows the upper-case one without a gap, so indexes 0 to 31 are upper
  // case and 32 to 63 lower case. The tests that use this string split it at 32.
  std::u16string letters;
  for (char16_t c = shift::UpperFirst; c <= shift::LowerLast; ++c) letters += c;
  return letters;
}

TEST(ShiftLetters, ForwardByStepEqualsBackwardByTheRest) {
  const std::u16string letters = AllLetters();
  // 32 - step stays within 1 to 31 too, so both calls use accepted steps. With step 5, А goes
  // forward to index 5, and 27 back from index 0 is -27, which is 5 modulo 32.
  for (std::int32_t step = 1; step <= 31; ++step)
    EXPECT_EQ(ShiftLetters(letters, true, step), ShiftLetters(letters, false, 32 - step)) << "step " << step;
}

TEST(ShiftLetters, EveryLetterMovesByItsIndexModulo32AndKeepsItsCase) {
  const std::u16string letters = AllLetters();
  for (std::int32_t step = 1; step <= 31; ++step) {
    const std::u16string forward = ShiftLetters(letters, true, step);
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const auto base = static_cast<char16_t>(i < 32 ? shift::UpperFirst : shift::LowerFirst);
      // Index 31 (Я) with step 1 gives (31 + 1) % 32 = 0, so А; index 33 (б) with step 31 gives (1
      // + 31) % 32 = 0, so а.
      EXPECT_EQ(forward[i], base + (i % 32 + step) % 32) << "letter " << i << ", step " << step;
    }
  }
}

// Everything that is not one of the 64 letters, the neighbours of the
// alphabets in Unicode among them.
const std::u16string Mixed =
    u"Съешь же ещё этих мягких ЁЛОК,\r\nда выпей чаю!\tEnglish 0123 ~!@#$%^&*()\n"
    u"\u00A0\u0400\u040F\u0450\u045F\u2028\U0001F600" +
    std::u16string(1, u'\0') + u"ЯяАа" + Yo + SmallYo;

TEST(ShiftLetters, DecodeUndoesEncodeForEveryStep) {
  for (std::int32_t step = 1; step <= 31; ++step) {
    // Mixed starts with С and ends with ё, so nothing is trimmed and the decoded text can equal it
    // in full. The inequality rules out a shift that does nothing, which would pass the round
    // trip.
    const std::u16string encoded = ShiftLetters(Mixed, true, step);
    EXPECT_NE(encoded, Mixed);
    EXPECT_EQ(ShiftLetters(encoded, false, step), Mixed) << "step " << step;
  }
}

TEST(ShiftLetters, NonLettersPassUnchanged) {
  // Ё in front and x at the end keep the control characters away from the trim. The NUL is
  // appended as a counted string because one inside the literal would end the text there.
  const std::u16string others =
      u"Ёё\u0400\u040F\u0450\u045FAZaz09,.!?\r\n\t\u00A0\u2028\U0001F600\u007F\uFEFF" + std::u16string(1, u'\0') + u"x";
  for (std::int32_t step = 1; step <= 31; ++step) {
    EXPECT_EQ(ShiftLetters(others, true, step), others);
    EXPECT_EQ(ShiftLetters(others, false, step), others);
  }
}

struct TrimCase {
  const char* name;
  std::u16string text;
  std::u16string trimmed;
};

void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }

class Trim : public testing::TestWithParam<TrimCase> {};

TEST_P(Trim, DropsExactlyCodesUpTo32AtBothEnds) {
  const TrimCase& c = GetParam();
  // A round trip gives back the trimmed text itself.
  EXPECT_EQ(ShiftLetters(ShiftLetters(c.text, true, 1), false, 1), c.trimmed);
  // Encoding alone must already trim: blanks pass the shift unchanged, so the round trip above
  // would also succeed if only decoding cut them off.
  EXPECT_EQ(ShiftLetters(c.text, true, 5).size(), c.trimmed.size());
}

std::u16string Controls() {
  std::u16string all;
  for (char16_t c = 0; c <= 32; ++c) all += c;
  return all;
}

INSTANTIATE_TEST_SUITE_P(Cases, Trim,
                         testing::Values(TrimCase{"Empty", u"", u""}, TrimCase{"BlankOnly", u"  \r\n\r\n\t ", u""},
                                         TrimCase{"AllControlCodes", Controls() + u"я" + Controls(), u"я"},
                                         TrimCase{"NoRussianLetters", u"\r\n  Hello, world!\t\r\n", u"Hello, world!"},
                                         TrimCase{"InnerBreaksKept", u"\n\nстрока\r\n\r\n  строка\n\n",
                                                  u"строка\r\n\r\n  строка"},
                                         TrimCase{"DelAndNoBreakSpaceKept", u"\u007F x \u00A0", u"\u007F x \u00A0"},
                                         TrimCase{"LineSeparatorKept", u" \u2028x\u2028 ", u"\u2028x\u2028"}),
                         [](const testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

TEST(Trimmed, DropsTheGivenLineBreakAtTheEndsInAnyMixWithBlanks) {
  constexpr char16_t Break = u'\u2029';
  // Breaks and blanks alternate at both ends, so cutting first one kind and then the other in a
  // single pass would leave some behind. The break between the two letters stays.
  EXPECT_EQ(shift::Trimmed(u"\u2029 \u2029\tя\u2029я \u2029\n\u2029", Break), u"я\u2029я");
  EXPECT_EQ(shift::Trimmed(u"\u2029\u2029 ", Break), u"");
  // Only the given one: the line separator U+2028 stays, and without a line break so does U+2029.
  EXPECT_EQ(shift::Trimmed(u"\u2028я\u2029", Break), u"\u2028я");
  EXPECT_EQ(shift::Trimmed(u"\u2029я\u2029"), u"\u2029я\u2029");
}

TEST(ShiftLetters, StaysInsideItsAlphabetForStepsThatAreRefused) {
  const std::u16string letters = AllLetters();
  // No StepError check comes first, so only the range is asserted, not which letter comes out. The
  // int32 minimum is listed because its negation, 2147483648, does not fit the type.
  for (const std::int32_t step :
       {0, -1, 32, 33, -33, 1000, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
    for (const bool encode : {true, false}) {
      const std::u16string out = ShiftLetters(letters, encode, step);
      ASSERT_EQ(out.size(), letters.size());
      for (std::size_t i = 0; i < out.size(); ++i) {
        const char16_t first = i < 32 ? shift::UpperFirst : shift::LowerFirst;
        EXPECT_TRUE(out[i] >= first && out[i] < first + 32) << "step " << step << ", letter " << i;
      }
    }
  }
}

struct StepCase {
  const char* name;
  std::int32_t step;
  bool refused;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.step; }

class Step : public testing::TestWithParam<StepCase> {};

TEST_P(Step, IsRefusedOutside1To31) {
  const StepCase& c = GetParam();
  const std::optional<std::string> error = StepError(c.step);
  if (c.refused) {
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, "Значение шага должно быть от 1 до 31!");
  } else {
    // The streamed *error is evaluated only when the expectation fails, which is when it holds a
    // value.
    EXPECT_FALSE(error.has_value()) << *error;
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, Step,
                         testing::Values(StepCase{"Zero", 0, true}, StepCase{"MinusOne", -1, true},
                                         StepCase{"ThirtyTwo", 32, true}, StepCase{"Hundred", 100, true},
                                         StepCase{"Int32Min", std::numeric_limits<std::int32_t>::min(), true},
                                         StepCase{"Int32Max", std::numeric_limits<std::int32_t>::max(), true},
                                         StepCase{"One", 1, false}, StepCase{"ThirtyOne", 31, false}),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

}  // namespace
