#include "ui/qt/TButton.h"

#include <QKeyEvent>
#include <QMouseEvent>

TButton::TButton(QWidget* parent) : QPushButton(parent) {}

void TButton::mousePressEvent(QMouseEvent* event) {
  // Qt moves the focus before it delivers a press, so that the control left
  // behind (the step box above all) has had its say. Where the focus could
  // not move (the window is not the active one, and no window manager
  // activated it) the press is dropped, so the click never runs past that.
  if (event->button() == Qt::LeftButton && (focusPolicy() & Qt::ClickFocus) && !hasFocus()) {
    event->accept();
    return;
  }
  QPushButton::mousePressEvent(event);
}

void TButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    if (!event->isAutoRepeat()) click();
    return;
  }
  QPushButton::keyPressEvent(event);
}
