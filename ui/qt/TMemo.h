// The text area: a plain text edit whose whole text can be replaced in one
// step of the document's own history, however long the text. Undo and redo
// (the keys, the context menu, the buttons' keys and QPlainTextEdit's undo()
// and redo() slots alike) go through that history, which swaps the texts it
// already holds, so no number of rounds makes the area's memory grow.
#pragma once

#include <QPlainTextEdit>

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

  // Replaces the whole text, which is Before, with After, caret at the start
  // and view at the top, as one undo step. The history keeps one such step:
  // when it holds an earlier one, the area starts afresh from Before first,
  // dropping that step and everything around it.
  void ReplaceText(QString Before, const QString& After);

  // Ctrl+Z and Ctrl+Shift+Z pressed elsewhere in the window: what the keys do here.
  void UndoStep();
  void RedoStep();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  class ReplacementMark;
  friend class ReplacementMark;

  // Sets the text in a fresh document: its history and every text it kept
  // for the history are dropped.
  void SetFreshText(const QString& text);
  // After an undo or redo: a whole-text step leaves the caret at the start
  // and the view at the top, as the click does.
  void AfterHistoryStep();

  ReplacementMark* mark_ = nullptr;  // owned by the document's history
  bool replacedSinceFresh_ = false;  // the document holds the texts of an earlier replacement
  bool swapped_ = false;             // a whole-text step was undone or redone
};
