/*
 * Pins down how the step box turns text, arrow presses and typed characters into a step. Stepped
 * and ValueOf read the text as a number, CorrectionOnLeaving decides whether the box rewrites it,
 * and MayBeTyped with ActsOn filters what is typed into it. The tests for reading and correcting
 * share the Step limits, which are first checked against the shift's own StepError so that the box
 * and the shift cannot drift apart.
 */
#include "step/step_box.h"

#include "shift/shift.h"
#include "step/click.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace {

// The step box of the windows: 1..31, increment 1.
constexpr step::Limits Step = step::StepLimits;

TEST(StepLimits, AreExactlyTheStepsTheShiftAccepts) {
  EXPECT_EQ(Step.MinValue, 1);
  EXPECT_EQ(Step.MaxValue, 31);
  EXPECT_EQ(Step.Increment, 1);
  // The loop takes 0, 1, 31 and 32, both bounds and their outer neighbours, so changing the range
  // of the box or of StepError alone fails here.
  for (std::int32_t s : {Step.MinValue - 1, Step.MinValue, Step.MaxValue, Step.MaxValue + 1})
    EXPECT_EQ(!shift::StepError(s).has_value(), s >= Step.MinValue && s <= Step.MaxValue) << s;
}

TEST(SpinRepeat, WaitsFourHundredThenEveryHundredMilliseconds) {
  EXPECT_EQ(step::RepeatDelayMs, 400);
  EXPECT_EQ(step::RepeatIntervalMs, 100);
}

struct TagCase {
  // Becomes part of the test's name, so it must be unique in its table and hold only letters,
  // digits or underscores.
  const char* name;
  std::int64_t tag;
  bool encode;
};

void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

class Direction : public testing::TestWithParam<TagCase> {};

// A nonzero low byte means encode in these rows: 0x1FF and -1 both end in FF, while 0x100 and -256
// end in 00 and mean decode, though neither tag is zero.
TEST_P(Direction, IsTheLowByteOfTheTag) { EXPECT_EQ(step::EncodeOf(GetParam().tag), GetParam().encode); }

INSTANTIATE_TEST_SUITE_P(Tags, Direction,
                         testing::Values(TagCase{"Encode", 1, true}, TagCase{"Decode", 0, false},
                                         TagCase{"OnlyTheHighByte", 0x100, false},
                                         TagCase{"LowByteWithHigh", 0x1FF, true}, TagCase{"Negative", -1, true},
                                         TagCase{"NegativeHighOnly", -256, false}),
                         [](const testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

struct ArrowCase {
  const char* name;
  std::u16string text;
  int steps;
  std::int32_t value;
};

void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }

class Arrows : public testing::TestWithParam<ArrowCase> {};

TEST_P(Arrows, StepFromTheValueReadWithinTheLimits) {
  const ArrowCase& c = GetParam();
  // The step is added before the limits are applied. "-5" up gives -4 and then 1, where limiting
  // first would give 2; "40" down gives 39 and then 31, not 30.
  EXPECT_EQ(step::Stepped(c.text, c.steps, Step), c.value);
}

// Text that holds no number counts as the minimum, so up from empty is 1 + 1 = 2. "$1E" is
// hexadecimal 30. The int32 rows need a sum that does not wrap: 2147483647 + 1 has to end at 31.
INSTANTIATE_TEST_SUITE_P(
    Texts, Arrows,
    testing::Values(ArrowCase{"UpFromOne", u"1", 1, 2}, ArrowCase{"DownFromOne", u"1", -1, 1},
                    ArrowCase{"UpAtTheTop", u"31", 1, 31}, ArrowCase{"UpOnEmptyReadsOneFirst", u"", 1, 2},
                    ArrowCase{"DownOnWordsReadsOneFirst", u"abc", -1, 1}, ArrowCase{"UpFromBelow", u"-5", 1, 1},
                    ArrowCase{"DownFromAbove", u"40", -1, 31}, ArrowCase{"UpFromHex", u"$1E", 1, 31},
                    ArrowCase{"PageUpFromTwentyFive", u"25", 10, 31},
                    ArrowCase{"NoOverflowAtInt32Max", u"2147483647", 1, 31},
                    ArrowCase{"NoOverflowAtInt32Min", u"-2147483648", -1, 1}),
    [](const testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

TEST(Arrows, UseTheIncrementAndCrossedLimitsHoldAtTheMinimum) {
  // 3 + 2 * 5 = 13, with no rounding to a multiple of 5.
  EXPECT_EQ(step::Stepped(u"3", 2, step::Limits{0, 100, 5}), 13);
  // The minimum of 10 lies above the maximum of 5, and the sum 4 ends at the minimum.
  EXPECT_EQ(step::Stepped(u"3", 1, step::Limits{10, 5, 1}), 10);
}

struct LeaveCase {
  const char* name;
  std::u16string text;
  // Empty means that the text in the box stays as it is.
  std::optional<std::int32_t> written;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class Leaving : public testing::TestWithParam<LeaveCase> {};

TEST_P(Leaving, WritesTheNearerBoundOnlyForANumberOutside) {
  const LeaveCase& c = GetParam();
  EXPECT_EQ(step::CorrectionOnLeaving(c.text, Step), c.written);
}

// "$FF" is 255 and becomes 31. "99999999999" does not fit int32, so it counts as no number and
// stays, although it lies above the maximum.
INSTANTIATE_TEST_SUITE_P(
    Texts, Leaving,
    testing::Values(LeaveCase{"Zero", u"0", 1}, LeaveCase{"Forty", u"40", 31}, LeaveCase{"Negative", u"-7", 1},
                    LeaveCase{"HexAbove", u"$FF", 31}, LeaveCase{"Int32Min", u"-2147483648", 1},
                    LeaveCase{"InsideStays", u"5", std::nullopt}, LeaveCase{"HexInsideStays", u"$1F", std::nullopt},
                    LeaveCase{"EmptyStays", u"", std::nullopt}, LeaveCase{"WordsStay", u"abc", std::nullopt},
                    LeaveCase{"TooLongStays", u"99999999999", std::nullopt}),
    [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

TEST(Value, IsTheReadingUnclampedOrTheMinimum) {
  // Unlike Stepped, this keeps 40 and 0, which StepError refuses; text without a number falls back
  // to the minimum.
  EXPECT_EQ(step::ValueOf(u"40", Step), 40);
  EXPECT_EQ(step::ValueOf(u"0", Step), 0);
  EXPECT_EQ(step::ValueOf(u"", Step), 1);
  EXPECT_EQ(step::ValueOf(u"1,5", Step), 1);
}

struct TypedCase {
  const char* name;
  std::u16string typed;
  std::u16string separator;
  bool allowed;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class Typing : public testing::TestWithParam<TypedCase> {};

TEST_P(Typing, TakesDigitsSignsTheSeparatorAndControls) {
  const TypedCase& c = GetParam();
  // No third argument here: Tab and Delete pass in this table, as they do with NeverInserted,
  // while Win32Edit refuses both.
  EXPECT_EQ(step::MayBeTyped(c.typed, c.separator), c.allowed);
}

// One refused character refuses the whole string, as "7a" shows, and the empty string passes.
// Enter is refused although it is a control character. "$" cannot be typed, yet Stepped and
// CorrectionOnLeaving read it as the sign of a hexadecimal number.
INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    testing::Values(
        TypedCase{"Digit", u"7", u".", true}, TypedCase{"Plus", u"+", u".", true}, TypedCase{"Minus", u"-", u".", true},
        TypedCase{"Point", u".", u".", true}, TypedCase{"CommaWhereTheSeparatorIsAComma", u",", u",", true},
        TypedCase{"CommaWhereItIsNot", u",", u".", false}, TypedCase{"Backspace", u"\b", u".", true},
        TypedCase{"Tab", u"\t", u".", true}, TypedCase{"Delete", u"\u007F", u".", true},
        TypedCase{"EnterAsCarriageReturn", u"\r", u".", false}, TypedCase{"EnterAsLineFeed", u"\n", u".", false},
        TypedCase{"Nothing", u"", u".", true}, TypedCase{"LatinLetter", u"k", u".", false},
        TypedCase{"CyrillicLetter", u"к", u".", false}, TypedCase{"Space", u" ", u".", false},
        TypedCase{"Dollar", u"$", u".", false}, TypedCase{"FullwidthDigit", u"\uFF17", u".", false},
        TypedCase{"DigitThenLetter", u"7a", u".", false}, TypedCase{"NoBreakSpace", u"\u00A0", u".", false}),
    [](const testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

struct ControlCase {
  const char* name;
  char16_t typed;
  bool win32EditActsOn;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ControlCharacter : public testing::TestWithParam<ControlCase> {};

// A Win32 EDIT inserts every control character it does not act on, so the box
// takes only those; Qt's line edit inserts none, so there all of them pass.
TEST_P(ControlCharacter, PassesTheWin32BoxOnlyWhereTheEditActsOnIt) {
  const ControlCase& c = GetParam();
  const std::u16string typed(1, c.typed);
  EXPECT_EQ(step::ActsOn(step::ControlCharacters::Win32Edit, c.typed), c.win32EditActsOn);
  EXPECT_EQ(step::MayBeTyped(typed, u".", step::ControlCharacters::Win32Edit), c.win32EditActsOn);
  EXPECT_TRUE(step::ActsOn(step::ControlCharacters::NeverInserted, c.typed));
  EXPECT_TRUE(step::MayBeTyped(typed, u".", step::ControlCharacters::NeverInserted));
}

// Ctrl with a letter gives the letter's place in the Latin alphabet: V is the 22nd, so 0x16.
// Backspace itself, 0x08, is acted on, while the 0x7F of Ctrl+Backspace is not.
INSTANTIATE_TEST_SUITE_P(Characters, ControlCharacter,
                         testing::Values(ControlCase{"Backspace", u'\b', true}, ControlCase{"CtrlA", 0x01, true},
                                         ControlCase{"CtrlC", 0x03, true}, ControlCase{"CtrlV", 0x16, true},
                                         ControlCase{"CtrlX", 0x18, true}, ControlCase{"CtrlZ", 0x1A, true},
                                         ControlCase{"CtrlBackspaceAsDelete", 0x7F, false},
                                         ControlCase{"CtrlB", 0x02, false}, ControlCase{"CtrlY", 0x19, false},
                                         ControlCase{"Tab", u'\t', false}, ControlCase{"Escape", 0x1B, false},
                                         ControlCase{"Nul", 0x00, false}, ControlCase{"UnitSeparator", 0x1F, false},
                                         ControlCase{"C1Control", 0x85, false},
                                         ControlCase{"LastC1Control", 0x9F, false}),
                         [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

TEST(ControlCharacter, IsNoneOfDigitsLettersOrEnter) {
  // The blank U+0020 and U+00A0 sit just past control ranges that end at 0x1F and 0x9F, so a bound
  // that is off by one shows here.
  for (const char16_t c : {u'0', u'+', u'.', u'k', u'\u00A0', u'\u00A1', u' '})
    for (const auto kind : {step::ControlCharacters::NeverInserted, step::ControlCharacters::Win32Edit})
      EXPECT_FALSE(step::ActsOn(kind, c)) << static_cast<int>(c);
  EXPECT_FALSE(step::MayBeTyped(u"\r", u".", step::ControlCharacters::Win32Edit));
  EXPECT_FALSE(step::MayBeTyped(u"\n", u".", step::ControlCharacters::Win32Edit));
  // Digits and an accepted control character may come together in one string.
  EXPECT_TRUE(step::MayBeTyped(u"12\b", u".", step::ControlCharacters::Win32Edit));
}

}  // namespace
