#include "ui/qt/TSpinEdit.h"

#include "ui/qt/text_view.h"

#include <QApplication>
#include <QInputMethodEvent>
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
    if (hint == SH_SpinBox_ClickAutoRepeatThreshold) return step::RepeatDelayMs;
    if (hint == SH_SpinBox_ClickAutoRepeatRate) return step::RepeatIntervalMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

bool MayBeTyped(const QString& text) { return step::MayBeTyped(ui::View(text), ui::View(QLocale().decimalPoint())); }

// Whether the box's line edit would insert the key's text, whatever modifiers
// are held: its rule, which lets Alt, AltGr and Meta type, and takes Ctrl and
// Ctrl+Shift for shortcuts. Keys that it would not insert (shortcuts, Delete,
// Backspace, the arrows) are not typing and pass.
bool WouldInsert(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return false;
  const QChar first = text.front();
  if (first.category() == QChar::Other_Format) return true;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) return false;
  return first.isPrint() || first.category() == QChar::Other_PrivateUse ||
         (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

bool IsEnter(const QKeyEvent& event) { return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter; }

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  // Without a base style the proxy takes the application's style as it is
  // now; a later QApplication::setStyle() does not reach this box.
  auto* style = new RepeatTimingStyle;
  style->setParent(this);
  setStyle(style);
  // The wheel steps only a box that has the focus, so it must not take the focus itself.
  setFocusPolicy(Qt::StrongFocus);

  // While its window is inactive the focus can move on without a focus-out
  // (a press on an inactive window's button records that button for when the
  // window is active again), so the box is left when its window gets the
  // focus back on another of its controls.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!awayWithWindow_ || !now || now->window() != window()) return;
    awayWithWindow_ = false;
    if (now != this) CorrectOnLeaving();
  });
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
  // Enter is judged too, as the carriage return it types on every platform,
  // though the line edit would not insert it.
  const bool enter = IsEnter(*event);
  if ((enter || WouldInsert(*event)) && !MayBeTyped(enter ? QStringLiteral("\r") : event->text())) {
    Refuse();
    event->accept();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}

bool TSpinEdit::event(QEvent* event) {
  // What an input method commits is typed too; its composing text is not.
  // The box hands these events to its line edit before any handler of its own.
  if (event->type() == QEvent::InputMethod) {
    const auto* input = static_cast<const QInputMethodEvent*>(event);
    if (!input->commitString().isEmpty() && !MayBeTyped(input->commitString())) {
      Refuse();
      QInputMethodEvent composing(input->preeditString(), input->attributes());
      QAbstractSpinBox::event(&composing);
      event->accept();
      return true;
    }
  }
  return QAbstractSpinBox::event(event);
}

void TSpinEdit::CorrectOnLeaving() {
  if (const auto corrected = step::CorrectionOnLeaving(ui::View(text()), limits_)) setValue(*corrected);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  // A popup (the context menu) is no leaving of the box, and neither is
  // another window taking over, unless the focus comes back to another
  // control of this window (see the constructor).
  if (event->reason() == Qt::ActiveWindowFocusReason)
    awayWithWindow_ = true;
  else if (event->reason() != Qt::PopupFocusReason)
    CorrectOnLeaving();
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
