// Where the controls of the main window go: the design's pixel rectangles at
// 96 dpi, scaled to the window's DPI and widened where a caption in the
// window's font needs more room. Plain C++, so that it is tested on its own.
#pragma once

namespace form_layout {

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  constexpr int Right() const { return x + width; }
  constexpr int Bottom() const { return y + height; }
  friend constexpr bool operator==(const Box&, const Box&) = default;
};

// Sizes in the window's font at its DPI, in pixels.
struct Measured {
  int Label1Caption = 0;
  int Label2Caption = 0;
  int btEncodeCaption = 0;
  int btDecodeCaption = 0;
  int LineHeight = 0;
  int StepText = 0;   // the widest value the step box holds
  int EditFrame = 0;  // an edit control's borders and margins, both sides together
  int SpinWidth = 0;  // the up-down control beside the step box
};

struct Strip {
  Box Label1;
  Box seN;  // the edit part of the step box
  Box seNSpin;
  Box Label2;
  Box btEncode;
  Box btDecode;
  int Height = 0;
  int MinClientWidth = 0;  // the strip's controls and its right margin
};

// The design client area at 96 dpi, before any widening.
inline constexpr int DesignClientWidth = 422;
inline constexpr int DesignClientHeight = 183;
inline constexpr int DesignStripHeight = 41;

// A design length at 96 dpi, at Dpi.
constexpr int Scaled(int Design, int Dpi) { return (Design * Dpi + 48) / 96; }

Strip StripAt(int Dpi, const Measured& measured);

}  // namespace form_layout
