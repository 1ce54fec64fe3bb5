/*
 * Checks form_layout::StripAt, which turns a DPI and a set of measured lengths into the boxes of
 * the strip's controls, without opening a window. The tests start from measurements that fit the
 * design at 96 dpi, then scale them all, widen one or raise the line height. InOrder lines the
 * resulting boxes up from left to right, so that they can be compared by index with the design or
 * with an unwidened layout.
 */
#include "ui/win32/form_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <utility>

namespace form_layout {
// Found by argument-dependent lookup, for GoogleTest's messages.
void PrintTo(const Box& b, std::ostream* os) { *os << b.x << "," << b.y << " " << b.width << "x" << b.height; }
}  // namespace form_layout

namespace {

using form_layout::Box;
using form_layout::Measured;
using form_layout::Strip;

// Captions and fonts that fit the design at 96 dpi.
constexpr Measured Fitting{.Label1Caption = 55,
                           .Label2Caption = 45,
                           .btEncodeCaption = 60,
                           .btDecodeCaption = 70,
                           .LineHeight = 13,
                           .StepText = 12,
                           .EditFrame = 8,
                           .SpinWidth = 17};

// Fonts and system sizes growing in step with the DPI. A length added to Measured must join this
// list too, or it would keep its 96 dpi value at the higher factors.
Measured ScaledBy(int factor) {
  Measured m = Fitting;
  for (int* length : {&m.Label1Caption, &m.Label2Caption, &m.btEncodeCaption, &m.btDecodeCaption, &m.LineHeight,
                      &m.StepText, &m.EditFrame, &m.SpinWidth})
    *length *= factor;
  return m;
}

// The strip's controls from left to right, the step box as one.
std::array<std::pair<const char*, Box>, 5> InOrder(const Strip& s) {
  // The edit and its spin button count as one box: in the design 24 + 17 = 41 px wide. This holds
  // only while the spin starts at the edit's right side, which the first test checks.
  const Box seN{s.seN.x, s.seN.y, s.seN.width + s.seNSpin.width, s.seN.height};
  return {
      {{"Label1", s.Label1}, {"seN", seN}, {"Label2", s.Label2}, {"btEncode", s.btEncode}, {"btDecode", s.btDecode}}};
}

TEST(FormLayout, FittingCaptionsKeepTheDesignAtAnyDpi) {
  for (int factor : {1, 2, 3}) {
    SCOPED_TRACE(factor);
    const Strip s = form_layout::StripAt(96 * factor, ScaledBy(factor));
    // x, y, width and height at 96 dpi, in InOrder's order. Whole factors keep the expected values
    // free of rounding: at factor 2 the step box is {160, 16, 82, 44}.
    const std::array<Box, 5> design{
        {{8, 14, 62, 13}, {80, 8, 41, 22}, {128, 14, 50, 13}, {232, 8, 91, 25}, {328, 8, 91, 25}}};
    const auto placed = InOrder(s);
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const Box& d = design[i];
      EXPECT_EQ(placed[i].second, (Box{d.x * factor, d.y * factor, d.width * factor, d.height * factor}))
          << placed[i].first;
    }
    EXPECT_EQ(s.seNSpin.width, 17 * factor);
    EXPECT_EQ(s.seNSpin.x, s.seN.Right());
    EXPECT_EQ(s.Height, 41 * factor);
    EXPECT_EQ(s.MinClientWidth, form_layout::DesignClientWidth * factor);
  }
}

struct WideCase {
  const char* name;
  int Measured::*caption;
  int padding;  // what the control adds around its caption
  // Must equal a name InOrder gives, so the StepBox row says seN here.
  const char* widened;
};

void PrintTo(const WideCase& c, std::ostream* os) { *os << c.name; }

class WideCaption : public testing::TestWithParam<WideCase> {};

// A caption wider than its design box (the sample: "символов" needs more than
// 50 px in some dialog fonts) widens its control and pushes the later ones
// right, keeping the design's gaps; nothing overlaps or leaves the strip.
TEST_P(WideCaption, WidensItsControlAndPushesTheRest) {
  const WideCase& c = GetParam();
  Measured m = Fitting;
  // Wider than the widest design box, 91 px, so that every row outgrows its control.
  m.*c.caption = 120;
  const Strip s = form_layout::StripAt(96, m);
  const Strip before = form_layout::StripAt(96, Fitting);
  const auto placed = InOrder(s);
  const auto design = InOrder(before);
  bool pushed = false;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const auto& [name, box] = placed[i];
    if (std::string(name) == c.widened) {
      EXPECT_EQ(box.width, 120 + c.padding) << name;
      EXPECT_EQ(box.x, design[i].second.x) << name;
      pushed = true;
    } else if (pushed) {
      // Gaps are compared, not positions: with Label1 120 px wide, seN moves from 80 to 138, still
      // 10 px after its neighbour. The index i - 1 is valid, since pushed is set only by an
      // earlier control.
      EXPECT_EQ(box.x - placed[i - 1].second.Right(), design[i].second.x - design[i - 1].second.Right()) << name;
      EXPECT_EQ(box.width, design[i].second.width) << name;
    } else {
      EXPECT_EQ(box, design[i].second) << name;
    }
  }
  // With Label1 widened by 58 px, btDecode ends at 477 and the width is 480.
  EXPECT_EQ(s.MinClientWidth, s.btDecode.Right() + 3);
  EXPECT_GT(s.MinClientWidth, before.MinClientWidth);
}

INSTANTIATE_TEST_SUITE_P(Captions, WideCaption,
                         testing::Values(WideCase{"Label1", &Measured::Label1Caption, 0, "Label1"},
                                         WideCase{"Label2", &Measured::Label2Caption, 0, "Label2"},
                                         WideCase{"btEncode", &Measured::btEncodeCaption, 16, "btEncode"},
                                         WideCase{"btDecode", &Measured::btDecodeCaption, 16, "btDecode"},
                                         WideCase{"StepBox", &Measured::StepText, 8 + 17, "seN"}),
                         [](const testing::TestParamInfo<WideCase>& info) { return std::string(info.param.name); });

TEST(FormLayout, ATallFontMakesTheControlsAndTheStripTaller) {
  Measured m = Fitting;
  m.LineHeight = 30;
  const Strip s = form_layout::StripAt(96, m);
  for (const auto& [name, box] : InOrder(s)) {
    EXPECT_GE(box.height, 30) << name;
    EXPECT_LE(box.Bottom() + 8, s.Height) << name;
  }
  // Not implied by the bounds above: a 30 px box at y 0 would meet them in a strip of 38 px.
  EXPECT_GT(s.Height, 41);
}

}  // namespace
