#include "ui/win32/form_layout.h"

#include <algorithm>
#include <initializer_list>

namespace form_layout {
namespace {

// The design at 96 dpi: position and size of each control in the strip.
constexpr Box DesignLabel1{8, 14, 62, 13};
constexpr Box DesignSeN{80, 8, 41, 22};
constexpr Box DesignLabel2{128, 14, 50, 13};
constexpr Box DesignEncode{232, 8, 91, 25};
constexpr Box DesignDecode{328, 8, 91, 25};
constexpr int DesignRightMargin = DesignClientWidth - DesignDecode.Right();
// Room around a button's caption for its frame and focus rectangle.
constexpr int ButtonPadding = 16;

class Placer {
 public:
  explicit Placer(int dpi) : dpi_(dpi) {}

  // The design box scaled, at least Width wide, and pushed right by as much
  // as the control before it grew, so that the design's gap stays.
  Box Place(const Box& design, int width, const Box* before, const Box* designBefore) const {
    Box box{S(design.x), S(design.y), std::max(S(design.width), width), S(design.height)};
    if (before) box.x = std::max(box.x, before->Right() + S(design.x - designBefore->Right()));
    return box;
  }
  int S(int design) const { return Scaled(design, dpi_); }

 private:
  int dpi_;
};

}  // namespace

Strip StripAt(int Dpi, const Measured& m) {
  const Placer p(Dpi);
  Strip s;
  s.Label1 = p.Place(DesignLabel1, m.Label1Caption, nullptr, nullptr);
  s.Label1.height = std::max(s.Label1.height, m.LineHeight);

  // The step box: its edit and the spin buttons together as wide as the
  // design box, the edit wide enough for the widest value.
  const Box designEdit{DesignSeN.x, DesignSeN.y, DesignSeN.width, DesignSeN.height};
  Box whole = p.Place(designEdit, m.StepText + m.EditFrame + m.SpinWidth, &s.Label1, &DesignLabel1);
  whole.height = std::max(whole.height, m.LineHeight + m.EditFrame);
  s.seN = {whole.x, whole.y, whole.width - m.SpinWidth, whole.height};
  s.seNSpin = {s.seN.Right(), whole.y, m.SpinWidth, whole.height};

  s.Label2 = p.Place(DesignLabel2, m.Label2Caption, &whole, &DesignSeN);
  s.Label2.height = std::max(s.Label2.height, m.LineHeight);
  s.btEncode = p.Place(DesignEncode, m.btEncodeCaption + p.S(ButtonPadding), &s.Label2, &DesignLabel2);
  s.btDecode = p.Place(DesignDecode, m.btDecodeCaption + p.S(ButtonPadding), &s.btEncode, &DesignEncode);
  for (Box* button : {&s.btEncode, &s.btDecode}) button->height = std::max(button->height, m.LineHeight + p.S(10));

  const int lowest =
      std::max({s.Label1.Bottom(), s.seN.Bottom(), s.Label2.Bottom(), s.btEncode.Bottom(), s.btDecode.Bottom()});
  s.Height = std::max(p.S(DesignStripHeight), lowest + p.S(DesignSeN.y));
  s.MinClientWidth = s.btDecode.Right() + p.S(DesignRightMargin);
  return s;
}

}  // namespace form_layout
