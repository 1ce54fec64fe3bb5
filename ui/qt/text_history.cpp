#include "ui/qt/text_history.h"

#include <QPlainTextDocumentLayout>
#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace {

// Measured with click_bench --memory documents, each with some margin: what
// a document holds that is not shown, beside its text (two bytes a code
// unit, which its storage keeps for as long as its own undo may bring them
// back), by 899 documents of one short line (10.6 KiB each, 11.1 KiB once
// shown again) and 11 of 10,000 lines (138 to 147 bytes a line).
constexpr std::uint64_t BytesPerUnit = 2;
constexpr std::uint64_t BytesPerBlock = 160;
constexpr std::uint64_t BytesPerCommand = 96;
constexpr std::uint64_t BytesPerDocument = 16384;

// Gives back to the system what the allocator keeps of memory freed in the
// middle of its heap, once the window has rested for a second after a
// document that held at least 4 MiB went or dropped its layout: a long
// text's lines are many small blocks, which the allocator would otherwise
// keep for the process, however little it holds. Its walk over the heap
// takes about a fifth of a 10 MB click, so it waits, as does the freeing of
// the layout of the document last left (TextHistory::Rest).
constexpr std::uint64_t TrimAfterBytes = std::uint64_t{4} << 20;
constexpr int TrimAfterMs = 1000;
void GiveBackFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// A plain text layout that does no work while its document is not shown: the
// history gives a document that stops being shown a fresh one of these, which
// frees the old layout's lines (a document laid out once keeps a layout
// object for each of its lines, and one long line keeps its whole shaping),
// and would otherwise lay out a one-line document in full, at once.
class KeptLayout : public QPlainTextDocumentLayout {
  Q_OBJECT

 public:
  KeptLayout(QTextDocument* document, bool dormant) : QPlainTextDocumentLayout(document), dormant_(dormant) {}
  // The text area that shows the document lays it out afresh as it takes it.
  void Wake() { dormant_ = false; }

 protected:
  void documentChanged(int from, int charsRemoved, int charsAdded) override {
    if (!dormant_) QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
  }

 private:
  bool dormant_;
};

// What the text area has set on the document it shows.
void CopySettings(const QTextDocument& from, QTextDocument& to) {
  if (to.defaultFont() != from.defaultFont()) to.setDefaultFont(from.defaultFont());
  to.setDefaultTextOption(from.defaultTextOption());
  to.setDocumentMargin(from.documentMargin());
  to.setUndoRedoEnabled(from.isUndoRedoEnabled());
}

}  // namespace

// A document, what it holds by DocumentBytes, and what its undo stack was
// after its last change: the code units written into it since it last
// started afresh, its undo and redo commands, and whether a command was added
// since.
struct TextHistory::Kept {
  std::unique_ptr<QTextDocument> document;
  std::uint64_t written = 0;
  std::uint64_t bytes = 0;
  int undoSteps = 0;
  int redoSteps = 0;
  int characters = 0;  // the document's length at its last change
  bool commandAdded = false;
};

std::uint64_t TextHistory::DocumentBytes(std::uint64_t units, std::uint64_t blocks, std::uint64_t commands) {
  return BytesPerDocument + units * BytesPerUnit + blocks * BytesPerBlock + commands * BytesPerCommand;
}

TextHistory::TextHistory(const QTextDocument& settings, std::function<void(QTextDocument&)> show)
    : show_(std::move(show)) {
  trim_.setSingleShot(true);
  trim_.setInterval(TrimAfterMs);
  QObject::connect(&trim_, &QTimer::timeout, &trim_, [this] { Rested(); });
  documents_.push_back(NewDocument());
  CopySettings(settings, Shown());
  show_(Shown());
}

TextHistory::~TextHistory() {
  for (const auto& kept : documents_) Forget(*kept);
}

QTextDocument& TextHistory::Shown() const { return *documents_[shown_]->document; }

std::uint64_t TextHistory::OlderBytes() const {
  std::uint64_t latest = documents_.back()->bytes;
  if (documents_.size() > 1) latest += documents_[documents_.size() - 2]->bytes;
  return total_ - latest;
}

std::unique_ptr<TextHistory::Kept> TextHistory::NewDocument() {
  auto kept = std::make_unique<Kept>();
  kept->document = std::make_unique<QTextDocument>();
  QTextDocument& document = *kept->document;
  // A plain text area shows only documents laid out as plain text; the document owns its layout.
  document.setDocumentLayout(new KeptLayout(&document, false));
  // Qt adds an undo command for every edit, and for nothing else: an undo or
  // a redo moves through the commands that are there.
  QObject::connect(&document, &QTextDocument::undoCommandAdded, &document,
                   [added = &kept->commandAdded] { *added = true; });
  QObject::connect(&document, &QTextDocument::contentsChange, &document,
                   [this, at = kept.get()](int, int removed, int added) { Changed(*at, removed, added); });
  kept->characters = document.characterCount();
  Recount(*kept);
  return kept;
}

void TextHistory::Changed(Kept& kept, int removed, int added) {
  if (quiet_) return;
  const QTextDocument& document = *kept.document;
  const int undo = document.availableUndoSteps();
  // Qt counts one redo command fewer than it holds (none of one alone).
  const int redo = document.isRedoAvailable() ? document.availableRedoSteps() + 1 : 0;
  const int characters = document.characterCount();
  // An undo or redo, whoever calls it, moves commands between the two stacks
  // and adds none. An input method's text while it is composed lives in the
  // block's layout: its changes add no command, leave both stacks and the
  // length as they were and replace the block with itself. Every other
  // change is an edit, a typed letter merged into the command before it
  // included.
  const bool step = !kept.commandAdded && undo != kept.undoSteps && undo + redo == kept.undoSteps + kept.redoSteps;
  const bool composing = !kept.commandAdded && undo == kept.undoSteps && redo == kept.redoSteps && removed == added &&
                         characters == kept.characters;
  const bool edit = !step && !composing;
  // A document appends what is typed or pasted to its storage and keeps what
  // is deleted for its undo: a text pasted and deleted again still counts,
  // but a step only links again what the storage holds. A change that leaves
  // no undo or redo behind (setPlainText(), clear()) started the storage
  // afresh with the text it holds now.
  if (undo == 0 && redo == 0)
    kept.written = static_cast<std::uint64_t>(characters);
  else if (edit)
    kept.written += static_cast<std::uint64_t>(added);
  kept.commandAdded = false;
  kept.undoSteps = undo;
  kept.redoSteps = redo;
  kept.characters = characters;
  Recount(kept);
  if (edit && &kept == documents_[shown_].get()) DropAfterShown();
}

void TextHistory::Recount(Kept& kept) {
  const QTextDocument& document = *kept.document;
  const auto units = std::max(kept.written, static_cast<std::uint64_t>(document.characterCount()));
  const auto commands = static_cast<std::uint64_t>(kept.undoSteps) + static_cast<std::uint64_t>(kept.redoSteps);
  const std::uint64_t bytes = DocumentBytes(units, static_cast<std::uint64_t>(document.blockCount()), commands);
  total_ = total_ - kept.bytes + bytes;
  kept.bytes = bytes;
}

void TextHistory::MoveTo(std::size_t index) {
  const QScopedValueRollback quiet(quiet_, true);
  Kept& left = *documents_[shown_];
  Kept& next = *documents_[index];
  QTextDocument& to = *next.document;
  if (&next == resting_) {
    // Left a moment ago and still laid out: its settings are the area's, but for a new font.
    resting_ = nullptr;
    if (to.defaultFont() != left.document->defaultFont()) to.setDefaultFont(left.document->defaultFont());
  } else {
    // Set while its layout still rests, which would otherwise lay the whole text out for each.
    CopySettings(*left.document, to);
    static_cast<KeptLayout*>(to.documentLayout())->Wake();
  }
  shown_ = index;
  show_(to);
  // The document left goes to rest once the window rests, so that a step
  // does not wait for its lines' layouts to be freed; one at most waits so.
  Rest();
  resting_ = &left;
  trimDue_ = trimDue_ || freed_ >= TrimAfterBytes;
  freed_ = 0;
  trim_.start();
}

void TextHistory::Rest() {
  if (!resting_) return;
  const QScopedValueRollback quiet(quiet_, true);
  QTextDocument& document = *resting_->document;
  document.setDocumentLayout(new KeptLayout(&document, true));
  trimDue_ = trimDue_ || resting_->bytes >= TrimAfterBytes;
  resting_ = nullptr;
}

void TextHistory::Rested() {
  Rest();
  if (trimDue_) GiveBackFreedMemory();
  trimDue_ = false;
}

QTextDocument& TextHistory::Add() {
  DropAfterShown();
  // Its redo went to a text that the click replaces.
  Kept& before = *documents_[shown_];
  before.document->clearUndoRedoStacks(QTextDocument::RedoStack);
  before.redoSteps = 0;
  Recount(before);
  documents_.push_back(NewDocument());
  // The shown document becomes the second latest and stays; older ones stay
  // while they fit the budget together, and the count its bound.
  while (documents_.size() > 2 && (documents_.size() > MaxDocuments || OlderBytes() > BudgetBytes)) DropOldest();
  MoveTo(documents_.size() - 1);
  return Shown();
}

bool TextHistory::Undo() {
  if (Shown().isUndoAvailable() || shown_ == 0) return false;
  MoveTo(shown_ - 1);
  return true;
}

bool TextHistory::Redo() {
  if (Shown().isRedoAvailable() || shown_ + 1 >= documents_.size()) return false;
  MoveTo(shown_ + 1);
  return true;
}

void TextHistory::Forget(const Kept& kept) {
  // A document going away changes as it goes; the history no longer counts it.
  kept.document->disconnect();
  if (&kept == resting_) resting_ = nullptr;
}

void TextHistory::DropAfterShown() {
  while (documents_.size() > shown_ + 1) {
    total_ -= documents_.back()->bytes;
    freed_ += documents_.back()->bytes;
    Forget(*documents_.back());
    documents_.pop_back();
  }
}

void TextHistory::DropOldest() {
  total_ -= documents_.front()->bytes;
  freed_ += documents_.front()->bytes;
  Forget(*documents_.front());
  documents_.pop_front();
  --shown_;
}

#include "text_history.moc"
