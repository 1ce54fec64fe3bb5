#include "ui/qt/TSpinEdit.h"

#include "ui/qt/text_view.h"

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

bool MayBeTyped(const QString& text) { return step::MayBeTyped(ui::View(text), ui::View(QLocale().decimalPoint())); }

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  auto* style = new RepeatTimingStyle;
  style->setParent(this);
  setStyle(style);
  // The wheel steps only a box that has the focus, so it must not take the focus itself.
  setFocusPolicy(Qt::StrongFocus);
}

std::int32_t TSpinEdit::Value() const { return step::ValueOf(ui::View(text()), limits_); }

void TSpinEdit::setValue(std::int32_t value) { lineEdit()->setText(QString::number(value)); }

std::int32_t TSpinEdit::Stepped(int steps) const { return step::Stepped(ui::View(text()), steps, limits_); }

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
    if (const auto corrected = step::CorrectionOnLeaving(ui::View(text()), limits_)) setValue(*corrected);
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
  const int textWidth = std::max(metrics.horizontalAdvance(QString::number(limits_.MinValue) + u' '),
                                 metrics.horizontalAdvance(QString::number(limits_.MaxValue) + u' '));
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  // Two pixels more for the blinking cursor, as Qt's own spin boxes allow.
  const QSize content(textWidth + 2, lineEdit()->sizeHint().height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize TSpinEdit::minimumSizeHint() const { return sizeHint(); }
