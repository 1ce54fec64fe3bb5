#include "ui/TSpinEdit.h"

#include "ui/step_text.h"
#include "ui/text_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QProxyStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace {

// The platform style with the spin buttons' repeat timing of this box.
class RepeatTimingStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_SpinBox_ClickAutoRepeatThreshold) return TSpinEdit::RepeatDelayMs;
    if (hint == SH_SpinBox_ClickAutoRepeatRate) return TSpinEdit::RepeatIntervalMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Typing may add digits, signs, the decimal separator and control characters.
bool MayBeTyped(const QString& text) {
  const QString decimalPoint = QLocale().decimalPoint();
  return std::all_of(text.begin(), text.end(), [&decimalPoint](QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || decimalPoint.contains(c) ||
           c.category() == QChar::Other_Control;
  });
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  auto* style = new RepeatTimingStyle;
  style->setParent(this);
  setStyle(style);
  // The wheel steps only a box that has the focus, so it must not take the focus itself.
  setFocusPolicy(Qt::StrongFocus);
}

std::int32_t TSpinEdit::Value() const { return ui::ReadInteger(ui::View(text())).value_or(minValue_); }

void TSpinEdit::setValue(std::int32_t value) { lineEdit()->setText(QString::number(value)); }

std::int32_t TSpinEdit::Bounded(std::int64_t value) const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, minValue_, std::max(minValue_, maxValue_)));
}

std::int32_t TSpinEdit::Stepped(int steps) const {
  return Bounded(std::int64_t{Value()} + std::int64_t{steps} * increment_);
}

void TSpinEdit::stepBy(int steps) {
  setValue(Stepped(steps));
  selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
  // A step that would not change the text is greyed out, as at the ends of the range.
  StepEnabled enabled = StepNone;
  if (QString::number(Stepped(1)) != text()) enabled |= StepUpEnabled;
  if (QString::number(Stepped(-1)) != text()) enabled |= StepDownEnabled;
  return enabled;
}

void TSpinEdit::Refuse() {
  QApplication::beep();
  emit refused();
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const bool typing = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (enter || (typing && !MayBeTyped(event->text()))) {
    Refuse();
    event->accept();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  // A popup (the context menu) or another window taking over is no leaving of the box.
  const bool leaving = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
  if (leaving) {
    if (const auto value = ui::ReadInteger(ui::View(text()))) {
      if (const std::int32_t bounded = Bounded(*value); bounded != *value) setValue(bounded);
    }
  }
  QAbstractSpinBox::focusOutEvent(event);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) {
  if (hasFocus())
    QAbstractSpinBox::wheelEvent(event);
  else
    event->ignore();
}

QSize TSpinEdit::sizeHint() const {
  ensurePolished();
  const QFontMetrics metrics = fontMetrics();
  const int textWidth = std::max(metrics.horizontalAdvance(QString::number(minValue_) + u' '),
                                 metrics.horizontalAdvance(QString::number(maxValue_) + u' '));
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  // Two pixels more for the blinking cursor, as Qt's own spin boxes allow.
  const QSize content(textWidth + 2, lineEdit()->sizeHint().height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize TSpinEdit::minimumSizeHint() const { return sizeHint(); }
