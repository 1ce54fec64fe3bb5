// The step box: an integer spin box whose text is the truth. Its value is
// whatever its text reads as, and it rewrites the text only when stepped,
// when set, or when the focus leaves it with a number out of range.
#pragma once

#include "step/step_box.h"

#include <QAbstractSpinBox>

#include <cstdint>

// A QAbstractSpinBox rather than a QSpinBox: QSpinBox validates what is typed
// and clamps its value to the range, and this box must keep any text, read
// "40" as 40 until the focus leaves and read words as MinValue.
class TSpinEdit : public QAbstractSpinBox {
  Q_OBJECT
  // Designer properties, set from the form's .ui when it is built; nothing
  // binds to them, so they have no change signal (and, as they have setters,
  // are not CONSTANT).
  Q_PROPERTY(int MinValue READ MinValue WRITE setMinValue)     // clazy:exclude=qproperty-without-notify
  Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)     // clazy:exclude=qproperty-without-notify
  Q_PROPERTY(int Increment READ Increment WRITE setIncrement)  // clazy:exclude=qproperty-without-notify
  Q_PROPERTY(int Value READ Value WRITE setValue USER true)    // clazy:exclude=qproperty-without-notify

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  std::int32_t MinValue() const { return limits_.MinValue; }
  void setMinValue(std::int32_t value) {
    limits_.MinValue = value;
    updateGeometry();  // the width fits the widest bound
  }
  std::int32_t MaxValue() const { return limits_.MaxValue; }
  void setMaxValue(std::int32_t value) {
    limits_.MaxValue = value;
    updateGeometry();
  }
  std::int32_t Increment() const { return limits_.Increment; }
  void setIncrement(std::int32_t value) { limits_.Increment = value; }

  // The text read as a number, MinValue when it is not one. Not clamped.
  std::int32_t Value() const;
  void setValue(std::int32_t value);

  void stepBy(int steps) override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // A key was refused, with a beep.
  void refused();

 protected:
  StepEnabled stepEnabled() const override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  std::int32_t Stepped(int steps) const;
  void Refuse();
  // Writes back the nearer bound when the text is a number out of range.
  void CorrectOnLeaving();

  step::Limits limits_;
  bool awayWithWindow_ = false;  // the focus went to another window
};
