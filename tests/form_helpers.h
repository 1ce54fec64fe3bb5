// What the window tests share: reading the text area as the document holds
// it, choosing from its context menu, and closing the modal boxes that the
// window opens.
#pragma once

#include "ui/qt/TMemo.h"
#include "ui/qt/TSpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <utility>

namespace test {

// The window's controls, found by the names the form gives them.
struct Controls {
  explicit Controls(QWidget& form)
      : seN(form.findChild<TSpinEdit*>(QStringLiteral("seN"))),
        mmText(form.findChild<TMemo*>(QStringLiteral("mmText"))),
        btEncode(form.findChild<QPushButton*>(QStringLiteral("btEncode"))),
        btDecode(form.findChild<QPushButton*>(QStringLiteral("btDecode"))) {}
  bool found() const { return seN != nullptr && mmText != nullptr && btEncode != nullptr && btDecode != nullptr; }

  TSpinEdit* seN;
  TMemo* mmText;
  QPushButton* btEncode;
  QPushButton* btDecode;
};

// The text area's text exactly as the document holds it, block breaks as LF.
inline QString AreaText(const QPlainTextEdit& area) {
  return area.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// Opens the text area's context menu as a right click does and closes it
// again; `with` sees the entry that Qt names `name` ("edit-undo", "edit-redo"),
// or nothing.
inline void WithMenuEntry(QPlainTextEdit& area, const char* name, const std::function<void(QAction*)>& with) {
  // A timer of this call's own, which fires inside the menu's loop and dies with the call.
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &timer, [name, &with] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    with(menu ? menu->findChild<QAction*>(QString::fromLatin1(name)) : nullptr);
    if (menu) menu->close();
  });
  timer.start(0);
  const QPoint at = area.viewport()->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, area.viewport()->mapToGlobal(at));
  QApplication::sendEvent(area.viewport(), &event);
}

// Whether the entry is there and enabled.
inline bool MenuEntryEnabled(QPlainTextEdit& area, const char* name) {
  bool enabled = false;
  WithMenuEntry(area, name, [&enabled](QAction* action) { enabled = action != nullptr && action->isEnabled(); });
  return enabled;
}

// Triggers the entry if it is enabled; says whether it was.
inline bool ChooseFromMenu(QPlainTextEdit& area, const char* name) {
  bool chosen = false;
  WithMenuEntry(area, name, [&chosen](QAction* action) {
    if (!action || !action->isEnabled()) return;
    chosen = true;
    action->trigger();
  });
  return chosen;
}

// Calls `close` with each modal message box as soon as it shows, for as long
// as it lives. The box must be closed by `close`.
class BoxCloser {
 public:
  explicit BoxCloser(std::function<void(QMessageBox&)> close) : close_(std::move(close)) {
    // Interval 0: checked on every pass of whatever event loop runs, the box's own included.
    QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || box == handling_) return;
      handling_ = box;
      ++closed_;
      close_(*box);
      handling_ = nullptr;
    });
    poll_.start(0);
  }
  int closed() const { return closed_; }

 private:
  std::function<void(QMessageBox&)> close_;
  QTimer poll_;
  QMessageBox* handling_ = nullptr;
  int closed_ = 0;
};

// Whether the document holds exactly `text`, line breaks as LF, read line by
// line so that no copy of the whole text is made under the limit.
inline bool Holds(const QTextDocument& document, QStringView text) {
  qsizetype at = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (at != 0) {
      if (at >= text.size() || text[at] != u'\n') return false;
      ++at;
    }
    const QString line = block.text();
    if (text.mid(at, line.size()) != line) return false;
    at += line.size();
  }
  return at == text.size();
}

}  // namespace test
