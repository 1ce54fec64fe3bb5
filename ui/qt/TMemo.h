// The text area: a plain text edit whose every change reaches the one undo
// history of the program's windows (edit_history/), told as an edit from
// what the area held before each event that may change its text and the
// change its document reports. Undo and redo are the history's, on every
// way to them: the area's keys, its context menu, its undo() and redo()
// slots and the buttons' keys (UndoStep, RedoStep). Its documents keep no
// undo of their own. A change that went by unrecorded empties the history,
// so that no undo can write a wrong text.
#pragma once

#include "edit_history/edit_history.h"
#include "ui/qt/click_documents.h"

#include <QPlainTextEdit>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* parent = nullptr);
  ~TMemo() override;
  TMemo(const TMemo&) = delete;
  TMemo& operator=(const TMemo&) = delete;

  // The text exactly as the area holds it: line breaks as U+2029, the
  // document's own paragraph separator; any other character as it is.
  QString RawText() const;
  // The same text, without reading the document, while the area shows the
  // document the latest click made, with no change since: the click's own
  // text, held by the history (valid until the history next changes). None
  // otherwise.
  std::optional<std::u16string_view> ClickedText() const;

  // A click: the whole text, `before` as RawText gave it, replaced by
  // `after`, shown from its start, as one step of the history.
  void ReplaceText(std::u16string before, std::u16string after);

  void UndoStep();
  void RedoStep();
  bool CanUndo() const { return !isReadOnly() && history_.CanUndo(); }
  bool CanRedo() const { return !isReadOnly() && history_.CanRedo(); }
  const EditHistory& History() const { return history_; }
  std::size_t Documents() const { return documents_.Count(); }

  // The monotonic clock, in milliseconds, that tells a pause in typing;
  // a test gives its own, so that only its rests are pauses.
  void SetClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }

 public slots:
  // QPlainTextEdit's, hidden: whoever calls them by name or through this
  // class takes the history's step.
  void undo() { UndoStep(); }
  void redo() { RedoStep(); }

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // What the area held before an event that may change its text: the
  // selection, the text's length, and the text of the part the event can
  // reach (the selection and a little either side, or more for the keys
  // that delete a word or a line, or a drop).
  struct Before {
    int start = 0;
    int end = 0;
    int length = 0;
    int from = 0;  // where `around` starts
    QString around;
  };
  // One change the document reported, or several as one: `removed` units
  // at `from` of the text before, `added` units there now.
  struct Change {
    int from = 0;
    int removed = 0;
    int added = 0;
  };
  class Passing;
  class Own;

  struct Reach {  // the part of the text an event can reach, at the least
    int from = 0;
    int to = 0;
  };
  Before Snapshot(Reach reach) const;
  std::optional<Before> SnapshotFor(const QEvent& event) const;
  void Changed(int from, int removed, int added);
  void CaretMoved();
  void Settle(const Before& before, EditKind kind);
  void SettleComposition(const Before& before, const QInputMethodEvent& event);
  void FlushComposition();
  void Record(Edit edit, EditKind kind);
  void Unrecorded();
  void KeepDocuments();
  TextHolds HeldText(std::uint64_t serial, bool after) const;
  void Apply(const EditView& edit);
  void Show(QTextDocument& shown);
  void Refill(QTextDocument& shown);
  void ToStart();
  std::int64_t Now() const;

  EditHistory history_;
  std::function<std::int64_t()> clock_;
  QMetaObject::Connection watched_;  // the shown document's contentsChange
  int passing_ = 0;                  // events on their way through the area, nested
  int own_ = 0;                      // changes of the area's own (a step, a click)
  std::optional<Change> change_;     // what the outermost event changed so far
  bool caretMoved_ = false;          // ... and whether the caret moved in it
  std::optional<Edit> composed_;     // the selection a composition still open took away
  ClickDocuments documents_;         // last: it shows its first document as it starts
};
