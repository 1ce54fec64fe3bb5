/*
 * Checks step::ReadInteger against a table of UTF-16 texts, each row pairing a text with the
 * number it must give, or with no value where the text must be refused. The rows that give a
 * number share one form: optional spaces, at most one sign, at most one hexadecimal mark ($, x, X,
 * 0x or 0X), then digits up to the end. The one parameterised test compares whole optionals, so an
 * unexpected refusal fails just like a wrong number.
 */
#include "step/step_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace {

struct ReadCase {
  const char* name;
  // Built from a bare literal it would end at the first NUL, so the EmbeddedNul row passes its
  // length, 3.
  std::u16string text;
  std::optional<std::int32_t> value;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadInteger : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadInteger, ReadsTheNumberOrNothing) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(step::ReadInteger(c.text), c.value);
}

constexpr std::nullopt_t None = std::nullopt;

// The sign counts before the range is judged: -$80000000 is INT32_MIN, while $80000000 is refused
// and $FFFFFFFF does not wrap to -1. Length alone refuses nothing: 000000000000000000031 gives 31.
// Row names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadInteger,
    testing::Values(ReadCase{"Digit", u"7", 7}, ReadCase{"LeadingSpace", u"  7", 7}, ReadCase{"Plus", u"+5", 5},
                    ReadCase{"Minus", u"-3", -3}, ReadCase{"LeadingZeros", u"0031", 31}, ReadCase{"Zero", u"0", 0},
                    ReadCase{"Dollar", u"$1F", 31}, ReadCase{"SmallX", u"x1f", 31}, ReadCase{"BigX", u"X1F", 31},
                    ReadCase{"ZeroX", u"0x1F", 31}, ReadCase{"ZeroBigX", u"0X1f", 31},
                    ReadCase{"NegativeHex", u"-$1F", -31}, ReadCase{"SpaceSignHex", u" +x10", 16},
                    ReadCase{"Int32Max", u"2147483647", INT32_MAX}, ReadCase{"Int32Min", u"-2147483648", INT32_MIN},
                    ReadCase{"HexMax", u"$7FFFFFFF", INT32_MAX}, ReadCase{"HexMin", u"-$80000000", INT32_MIN},
                    ReadCase{"ManyLeadingZeros", u"000000000000000000031", 31},
                    // Not numbers.
                    ReadCase{"Empty", u"", None}, ReadCase{"Spaces", u"   ", None}, ReadCase{"LonePlus", u"+", None},
                    ReadCase{"LoneMinus", u"-", None}, ReadCase{"LoneDollar", u"$", None},
                    ReadCase{"LoneZeroX", u"0x", None}, ReadCase{"SignTwice", u"+-1", None},
                    ReadCase{"SpaceAfterSign", u"- 1", None}, ReadCase{"DecimalComma", u"1,5", None},
                    ReadCase{"DecimalPoint", u"1.5", None}, ReadCase{"Word", u"abc", None},
                    ReadCase{"TrailingSpace", u"7 ", None}, ReadCase{"TrailingLetter", u"7a", None},
                    ReadCase{"HexDigitsWithoutMark", u"1F", None}, ReadCase{"SignAfterMark", u"$-1", None},
                    ReadCase{"DoubleMark", u"0x$1", None}, ReadCase{"Tab", u"\t7", None},
                    ReadCase{"NoBreakSpace", u"\u00A07", None}, ReadCase{"FullwidthDigit", u"\uFF17", None},
                    ReadCase{"ArabicIndicDigit", u"\u0667", None}, ReadCase{"Int32MaxPlusOne", u"2147483648", None},
                    ReadCase{"Int32MinMinusOne", u"-2147483649", None}, ReadCase{"HexMaxPlusOne", u"$80000000", None},
                    ReadCase{"HexAllOnes", u"$FFFFFFFF", None}, ReadCase{"Huge", u"99999999999999999999999", None},
                    ReadCase{"EmbeddedNul",
                             std::u16string(u"1\0"
                                            u"2",
                                            3),
                             None}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

}  // namespace
