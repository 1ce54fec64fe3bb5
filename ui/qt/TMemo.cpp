#include "ui/qt/TMemo.h"

#include "ui/qt/text_view.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace {

// The history keeps a line break the rule of typing meets as LF, the one
// unit every window's rule knows for one (a word ends there); the document
// keeps it as U+2029, and so does a click's text, read and written whole,
// which no rule of typing reads and which is not gone over to change it.
constexpr char16_t AreaBreak = QChar::ParagraphSeparator;

constexpr char16_t Unit(char16_t unit) { return unit == AreaBreak ? u'\n' : unit; }

std::u16string ToHistory(QStringView area) {
  std::u16string text(reinterpret_cast<const char16_t*>(area.utf16()), static_cast<std::size_t>(area.size()));
  std::replace(text.begin(), text.end(), AreaBreak, u'\n');
  return text;
}

// A text of the history as the document takes it (it reads both as a line
// break), without a copy: for as long as `text` lives.
QString ToArea(std::u16string_view text) {
  return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

bool SameText(QStringView area, std::u16string_view history) {
  if (static_cast<std::size_t>(area.size()) != history.size()) return false;
  for (std::size_t at = 0; at < history.size(); ++at)
    if (Unit(area[static_cast<qsizetype>(at)].unicode()) != Unit(history[at])) return false;
  return true;
}

int Length(const QTextDocument& document) { return document.characterCount() - 1; }

QString Read(const QTextDocument& document, int from, int to) {
  QTextCursor cursor(const_cast<QTextDocument*>(&document));
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  return cursor.selectedText();
}

std::int64_t SteadyMs() {
  static const QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

// The keys whose work is to delete, one unit or a run of them: a step of
// their own kind, which joins a run of the same key.
bool DeletesOne(const QKeyEvent& key) {
  return (key.key() == Qt::Key_Backspace && (key.modifiers() & ~Qt::ShiftModifier) == 0) ||
         key.matches(QKeySequence::Delete);
}

bool DeletesAtOnce(const QKeyEvent& key) {
  return key.matches(QKeySequence::DeleteStartOfWord) || key.matches(QKeySequence::DeleteEndOfWord) ||
         key.matches(QKeySequence::DeleteEndOfLine) || key.matches(QKeySequence::DeleteCompleteLine) ||
         key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Paste);
}

bool IsUndo(const QKeyEvent& key) { return key.matches(QKeySequence::Undo); }

// Ctrl+Y redoes here as it does on the other platforms, bound or not.
bool IsRedo(const QKeyEvent& key) {
  return key.matches(QKeySequence::Redo) || (key.key() == Qt::Key_Y && key.modifiers() == Qt::ControlModifier);
}

// What a key that may change the text does to it; nothing for one that
// never does (a caret move, a copy).
std::optional<EditKind> KindOf(const QKeyEvent& key) {
  if (IsUndo(key) || IsRedo(key)) return std::nullopt;
  if (DeletesOne(key)) return EditKind::Deleting;
  if (DeletesAtOnce(key)) return EditKind::Other;
  if (key.matches(QKeySequence::InsertParagraphSeparator) || key.matches(QKeySequence::InsertLineSeparator))
    return EditKind::Typing;
  const QString text = key.text();
  if (!text.isEmpty() && (text.front().isPrint() || text.front() == u'\t' || text.front().isSurrogate()))
    return EditKind::Typing;
  return std::nullopt;
}

}  // namespace

// While one lives, an event that may change the text is on its way through
// the area: the changes the document reports are gathered, and told as one
// edit when the outermost one ends.
class TMemo::Passing {
 public:
  Passing(TMemo& memo, std::optional<Before> before, EditKind kind)
      : memo_(memo), before_(std::move(before)), kind_(kind), outer_(memo.passing_ == 0) {
    ++memo_.passing_;
    if (!outer_) return;
    memo_.change_.reset();
    memo_.caretMoved_ = false;
  }
  ~Passing() {
    --memo_.passing_;
    if (!outer_) return;
    if (memo_.change_) {
      if (before_) {
        memo_.Settle(*before_, kind_);
      } else {
        memo_.Unrecorded();
      }
    } else if (memo_.caretMoved_) {
      memo_.history_.EndStep();
    }
    memo_.change_.reset();
  }
  Passing(const Passing&) = delete;
  Passing& operator=(const Passing&) = delete;

 private:
  TMemo& memo_;
  std::optional<Before> before_;
  EditKind kind_;
  bool outer_;
};

// While one lives, the area changes its own text (a step, a click): nothing
// is told from the document's changes, nor from the caret's moves.
class TMemo::Own {
 public:
  explicit Own(TMemo& memo) : memo_(memo) { ++memo_.own_; }
  ~Own() { --memo_.own_; }
  Own(const Own&) = delete;
  Own& operator=(const Own&) = delete;

 private:
  TMemo& memo_;
};

TMemo::TMemo(QWidget* parent)
    // The area's own first document belongs to Qt's text control, which
    // deletes it as soon as another is shown; the first of documents_ takes its place.
    : QPlainTextEdit(parent),
      clock_(SteadyMs),
      documents_(*document(), EditHistoryBudgetBytes, [this](QTextDocument& shown) { Show(shown); }) {
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TMemo::CaretMoved);
  documents_.OnWasteful([this](QTextDocument& shown) { Refill(shown); });
  connect(this, &QPlainTextEdit::selectionChanged, this, &TMemo::CaretMoved);
}

TMemo::~TMemo() {
  // The area lets go of the documents before they go.
  disconnect(watched_);
  setDocument(nullptr);
}

QString TMemo::RawText() const { return document()->toRawText(); }

std::optional<std::u16string_view> TMemo::ClickedText() const {
  // A composition still open has taken its selection away unrecorded.
  if (composed_) return std::nullopt;
  const std::optional<EditView> latest = history_.Latest();
  if (!latest || latest->offset != 0 || !documents_.ShowsUnchanged(history_.UndoSerial(), true)) return std::nullopt;
  // The document was filled with this text, which it keeps as it is: no
  // line break, nor any other unit, a document reads back otherwise.
  if (static_cast<std::size_t>(Length(*document())) != latest->inserted.size()) return std::nullopt;
  return latest->inserted;
}

std::int64_t TMemo::Now() const { return clock_(); }

void TMemo::Show(QTextDocument& shown) {
  const Own own(*this);
  disconnect(watched_);
  setDocument(&shown);
  watched_ = connect(&shown, &QTextDocument::contentsChange, this, &TMemo::Changed);
  ToStart();
}

void TMemo::Refill(QTextDocument& shown) {
  // The same text, caret, selection and view: only the storage is new.
  const Own own(*this);
  const QTextCursor cursor = textCursor();
  const int anchor = cursor.anchor();
  const int position = cursor.position();
  const int top = verticalScrollBar()->value();
  const int left = horizontalScrollBar()->value();
  shown.setPlainText(shown.toRawText());
  QTextCursor restored(&shown);
  restored.setPosition(anchor);
  restored.setPosition(position, QTextCursor::KeepAnchor);
  setTextCursor(restored);
  verticalScrollBar()->setValue(top);
  horizontalScrollBar()->setValue(left);
  documents_.Refilled();
}

void TMemo::ToStart() {
  // The start is what the widget's own setPlainText() gives, and it lays out only the first lines.
  moveCursor(QTextCursor::Start);
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

TMemo::Before TMemo::Snapshot(Reach reach) const {
  const QTextCursor cursor = textCursor();
  Before before;
  before.start = cursor.selectionStart();
  before.end = cursor.selectionEnd();
  before.length = Length(*document());
  before.from = std::clamp(std::min(reach.from, before.start - 2), 0, before.length);
  const int last = std::clamp(std::max(reach.to, before.end + 2), before.from, before.length);
  before.around = Read(*document(), before.from, last);
  return before;
}

std::optional<TMemo::Before> TMemo::SnapshotFor(const QEvent& event) const {
  const QTextCursor cursor = textCursor();
  int from = cursor.selectionStart();
  int to = cursor.selectionEnd();
  switch (event.type()) {
    case QEvent::KeyPress: {
      // How far the key can reach, found as the text control finds it.
      const auto& key = static_cast<const QKeyEvent&>(event);
      QTextCursor back = cursor;
      back.setPosition(from);
      QTextCursor ahead = cursor;
      ahead.setPosition(to);
      if (key.matches(QKeySequence::DeleteStartOfWord)) {
        back.movePosition(QTextCursor::PreviousWord);
      } else if (key.matches(QKeySequence::DeleteEndOfWord)) {
        ahead.movePosition(QTextCursor::NextWord);
      } else if (key.matches(QKeySequence::DeleteEndOfLine)) {
        ahead.movePosition(QTextCursor::EndOfBlock);
        ahead.movePosition(QTextCursor::NextCharacter);
      } else if (key.matches(QKeySequence::DeleteCompleteLine)) {
        back.movePosition(QTextCursor::StartOfBlock);
        ahead.movePosition(QTextCursor::EndOfBlock);
        ahead.movePosition(QTextCursor::NextCharacter);
      } else if (DeletesOne(key)) {
        back.movePosition(QTextCursor::PreviousCharacter);
        ahead.movePosition(QTextCursor::NextCharacter);
      }
      return Snapshot({back.position(), ahead.position()});
    }
    case QEvent::InputMethod: {
      const auto& input = static_cast<const QInputMethodEvent&>(event);
      return Snapshot({from + std::min(0, input.replacementStart()),
                       to + std::max(0, input.replacementStart() + input.replacementLength())});
    }
    case QEvent::Drop: {
      // A move within the area takes the selection away and puts it where it is dropped.
      const auto& drop = static_cast<const QDropEvent&>(event);
      const int at = cursorForPosition(drop.position().toPoint()).position();
      return Snapshot({std::min(from, at), std::max(to, at)});
    }
    default:
      return Snapshot({from, to});
  }
}

bool TMemo::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    if (const std::optional<EditKind> kind = KindOf(*static_cast<QKeyEvent*>(event)); kind && !isReadOnly()) {
      const Passing passing(*this, SnapshotFor(*event), *kind);
      return QPlainTextEdit::event(event);
    }
  } else if (event->type() == QEvent::InputMethod && !isReadOnly()) {
    const auto& input = *static_cast<QInputMethodEvent*>(event);
    const Before before = SnapshotFor(*event).value_or(Before{});
    bool result = false;
    {
      // Its document's changes are the composed text's, shown in the line
      // but not yet the text's; only what the event commits is an edit.
      const Own own(*this);
      result = QPlainTextEdit::event(event);
    }
    SettleComposition(before, input);
    return result;
  }
  return QPlainTextEdit::event(event);
}

bool TMemo::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // The caret put somewhere, even where it was.
      history_.EndStep();
      break;
    case QEvent::MouseButtonRelease:
      // A middle click pastes the selection of the system's.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && !isReadOnly()) {
        const Passing passing(*this, SnapshotFor(*event), EditKind::Other);
        return QPlainTextEdit::viewportEvent(event);
      }
      break;
    case QEvent::Drop:
      if (!isReadOnly()) {
        const Passing passing(*this, SnapshotFor(*event), EditKind::Other);
        return QPlainTextEdit::viewportEvent(event);
      }
      break;
    default:
      break;
  }
  return QPlainTextEdit::viewportEvent(event);
}

void TMemo::focusOutEvent(QFocusEvent* event) {
  history_.EndStep();
  QPlainTextEdit::focusOutEvent(event);
}

void TMemo::Changed(int from, int removed, int added) {
  if (own_ > 0) return;
  if (passing_ == 0) {
    // A change by no event the area watches (the widget's setPlainText() from outside, its paste() slot).
    Unrecorded();
    return;
  }
  if (!change_) {
    change_ = Change{from, removed, added};
    return;
  }
  // Both as one: the part of the text that either touched, before and after.
  Change& was = *change_;
  const int start = std::min(was.from, from);
  const int end = std::max(was.from + was.added, from + removed);
  was = Change{start, end - (was.added - was.removed) - start, end + (added - removed) - start};
}

void TMemo::CaretMoved() {
  if (own_ > 0) return;
  if (passing_ > 0) {
    caretMoved_ = true;  // an edit's own move, unless the event changes nothing
  } else {
    history_.EndStep();
  }
}

void TMemo::Settle(const Before& before, EditKind kind) {
  Change change = *change_;
  const int length = Length(*document());
  // A change that reaches the document's end counts its closing paragraph in, removed and added again.
  if (const int beyond = change.from + change.removed - before.length; beyond > 0) {
    change.removed -= beyond;
    change.added -= beyond;
  }
  const int aroundEnd = before.from + static_cast<int>(before.around.size());
  if (change.removed < 0 || change.added < 0 || change.from + change.added > length ||
      length - before.length != change.added - change.removed) {
    Unrecorded();
    return;
  }
  if (change.from < before.from || change.from + change.removed > aroundEnd) {
    // Reported wider than the part read before it (a paste of lines
    // reports the whole line it went into): the selection replaced by what
    // now ends at the caret, where the report holds that place.
    const int caret = textCursor().position();
    const int selected = before.end - before.start;
    if (caret < before.start || length + selected != before.length + (caret - before.start) ||
        change.from > before.start || change.from + change.removed < before.end) {
      Unrecorded();
      return;
    }
    change = Change{before.start, selected, caret - before.start};
  }
  QStringView removed = QStringView(before.around).mid(change.from - before.from, change.removed);
  const QString added = Read(*document(), change.from, change.from + change.added);
  QStringView inserted(added);
  // A change reported wider than it was (a line laid out anew) keeps only what differs.
  int offset = change.from;
  while (!removed.isEmpty() && !inserted.isEmpty() && removed.front() == inserted.front()) {
    removed = removed.mid(1);
    inserted = inserted.mid(1);
    ++offset;
  }
  while (!removed.isEmpty() && !inserted.isEmpty() && removed.back() == inserted.back()) {
    removed.chop(1);
    inserted.chop(1);
  }
  if (removed.isEmpty() && inserted.isEmpty()) return;
  Record(Edit{static_cast<std::size_t>(offset), ToHistory(removed), ToHistory(inserted)}, kind);
}

void TMemo::SettleComposition(const Before& before, const QInputMethodEvent& event) {
  const int length = Length(*document());
  const QString& committed = event.commitString();
  // A text still being composed is shown in the line but is none of the text's yet.
  if (length == before.length && committed.isEmpty() && event.replacementLength() == 0) return;
  // What the text control does with it: the selection goes, and the
  // committed text replaces it and the part the event names beside it.
  int from = before.start;
  int to = before.end;
  if (event.replacementLength() > 0) {
    if (event.replacementStart() == 0) {
      to += event.replacementLength();
    } else if (event.replacementStart() + event.replacementLength() == 0) {
      from -= event.replacementLength();
    } else {
      from = -1;  // a part apart from the selection: not one replacement
    }
  }
  if (from < before.from || to > before.from + static_cast<int>(before.around.size()) ||
      length != before.length - (to - from) + static_cast<int>(committed.size())) {
    Unrecorded();
    return;
  }
  const QStringView removed = QStringView(before.around).mid(from - before.from, to - from);
  if (removed.isEmpty() && committed.isEmpty()) return;
  Edit edit{static_cast<std::size_t>(from), ToHistory(removed), ToHistory(committed)};
  if (composed_ && composed_->offset == edit.offset && composed_->inserted.empty()) {
    // The selection that the composition took away when it began, and the text it ends with: one step.
    edit.removed.insert(0, composed_->removed);
    composed_.reset();
  }
  FlushComposition();
  if (committed.isEmpty() && !event.preeditString().isEmpty()) {
    composed_ = std::move(edit);  // told with the text the composition ends with
    return;
  }
  Record(std::move(edit), EditKind::Other);
}

void TMemo::FlushComposition() {
  if (!composed_) return;
  Edit edit = std::move(*composed_);
  composed_.reset();
  Record(std::move(edit), EditKind::Other);
}

void TMemo::Record(Edit edit, EditKind kind) {
  FlushComposition();
  const std::size_t held = history_.Bytes() + EditHistory::StepBytes(edit);
  documents_.Changed(edit.inserted.size());
  try {
    history_.Record(std::move(edit), kind, Now());
  } catch (const std::bad_alloc&) {
    // The text changed all the same: no step may be undone across it.
    history_.Clear();
  }
  documents_.Freed(held > history_.Bytes() ? held - history_.Bytes() : 0);
  KeepDocuments();
}

void TMemo::Unrecorded() {
  composed_.reset();
  history_.Clear();
  // As much as the document may now hold again.
  documents_.Changed(static_cast<std::size_t>(Length(*document())));
  KeepDocuments();
}

void TMemo::KeepDocuments() {
  documents_.Keep([this](std::uint64_t serial) { return history_.Keeps(serial); }, history_.Bytes());
}

TextHolds TMemo::HeldText(std::uint64_t serial, bool after) const {
  return [this, serial, after](std::size_t offset, std::u16string_view text) {
    const QTextDocument& shown = *document();
    const auto length = static_cast<std::size_t>(Length(shown));
    if (offset > length || text.size() > length - offset) return false;
    // The document a click made or left, with no change since, holds its text whole.
    if (offset == 0 && text.size() == length && documents_.ShowsUnchanged(serial, after)) return true;
    const auto from = static_cast<int>(offset);
    return SameText(Read(shown, from, from + static_cast<int>(text.size())), text);
  };
}

void TMemo::UndoStep() {
  if (isReadOnly()) return;
  FlushComposition();
  const std::uint64_t serial = history_.UndoSerial();
  // Read before the step moves: the click's document shows the text it left.
  if (const std::optional<EditView> edit = history_.UndoInPlace(HeldText(serial, true))) {
    if (!documents_.ShowBefore(serial)) Apply(*edit);
  }
  KeepDocuments();
}

void TMemo::RedoStep() {
  if (isReadOnly()) return;
  FlushComposition();
  const std::uint64_t serial = history_.RedoSerial();
  if (const std::optional<EditView> edit = history_.RedoInPlace(HeldText(serial, false))) {
    if (!documents_.ShowAfter(serial)) Apply(*edit);
  }
  KeepDocuments();
}

void TMemo::Apply(const EditView& edit) {
  const Own own(*this);
  QTextDocument& shown = *document();
  const int length = Length(shown);
  const auto offset = static_cast<int>(edit.offset);
  const auto removed = static_cast<int>(edit.removed.size());
  if (offset == 0 && removed == length) {
    // A whole text, as a click's: shown from its start as the click shows its own.
    shown.setPlainText(ToArea(edit.inserted));
    ToStart();
  } else {
    QTextCursor cursor(&shown);
    cursor.setPosition(offset);
    cursor.setPosition(offset + removed, QTextCursor::KeepAnchor);
    cursor.insertText(ToArea(edit.inserted));
    setTextCursor(cursor);
    ensureCursorVisible();
  }
  documents_.Changed(edit.inserted.size());
  // A document that could not take the step holds a text the history does not know.
  if (Length(shown) != length - removed + static_cast<int>(edit.inserted.size())) history_.Clear();
}

void TMemo::ReplaceText(std::u16string before, std::u16string after) {
  const Own own(*this);
  QTextDocument& next = documents_.Add();
  // QTextDocument::setPlainText() rather than QPlainTextEdit's: the same
  // text, without the widget's pass that sets one character format over the
  // whole text (a tenth of the time on long texts, for a format that a plain
  // text area never changes). Shown while empty, then filled: a document
  // that is full when the area takes it is laid out again line by line.
  next.setPlainText(ToArea(after));
  documents_.Changed(after.size());
  ToStart();
  const std::size_t held = history_.Bytes() + EditHistory::StepBytes(Edit{}) + (before.size() + after.size()) * 2;
  try {
    history_.Record(Edit{0, std::move(before), std::move(after)}, EditKind::Click, Now());
    documents_.Made(history_.UndoSerial());
  } catch (const std::bad_alloc&) {
    history_.Clear();
  }
  documents_.Freed(held > history_.Bytes() ? held - history_.Bytes() : 0);
  KeepDocuments();
}

void TMemo::keyPressEvent(QKeyEvent* event) {
  if (!isReadOnly() && (IsUndo(*event) || IsRedo(*event))) {
    event->accept();
    if (IsUndo(*event)) {
      UndoStep();
    } else {
      RedoStep();
    }
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TMemo::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
  // Qt's own Undo and Redo, with their captions, keys and icons, taken
  // through the history as the keys take them.
  const auto retarget = [this, &menu](const char* name, bool enabled, void (TMemo::*step)()) {
    auto* action = menu->findChild<QAction*>(QLatin1String(name));
    if (!action) return;
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, step);
  };
  retarget("edit-undo", CanUndo(), &TMemo::UndoStep);
  retarget("edit-redo", CanRedo(), &TMemo::RedoStep);
  // Cut, Paste and Delete act on the selection as the menu found it.
  const Passing passing(*this, isReadOnly() ? std::nullopt : SnapshotFor(*event), EditKind::Other);
  menu->exec(event->globalPos());
}
