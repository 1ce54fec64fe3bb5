#include "ui/qt/text_history.h"

#include <QPlainTextDocumentLayout>

#include <algorithm>
#include <utility>

namespace {

// A document keeps its text in UTF-16 and a few records per line; once the
// area has shown it again after another, every line has a layout object of
// its own too, which only the document's end frees. Measured with
// click_bench --memory history: 10 MB of text in 59,721 lines holds 17.5 MiB,
// and 36.5 MiB once shown again, about 470 bytes a line beside the text.
constexpr std::uint64_t BytesPerUnit = 2;
constexpr std::uint64_t BytesPerBlock = 480;
// The document, its layout and its first line, whatever the text: so that a
// history of many short texts has a bound too.
constexpr std::uint64_t BytesPerDocument = 4096;

// What the text area has set on the document it shows.
void CopySettings(const QTextDocument& from, QTextDocument& to) {
  to.setDefaultFont(from.defaultFont());
  to.setDefaultTextOption(from.defaultTextOption());
  to.setDocumentMargin(from.documentMargin());
  to.setUndoRedoEnabled(from.isUndoRedoEnabled());
}

}  // namespace

std::uint64_t TextHistory::DocumentBytes(std::uint64_t units, std::uint64_t blocks) {
  return BytesPerDocument + units * BytesPerUnit + blocks * BytesPerBlock;
}

std::uint64_t TextHistory::Bytes(std::size_t index) const {
  const Kept& kept = *documents_[index];
  // A document appends what is typed or pasted to its storage and keeps what
  // is deleted for its undo: a text pasted and deleted again still counts.
  const auto units = std::max(kept.written, static_cast<std::uint64_t>(kept.document->characterCount()));
  return DocumentBytes(units, static_cast<std::uint64_t>(kept.document->blockCount()));
}

std::unique_ptr<TextHistory::Kept> TextHistory::NewDocument() {
  auto kept = std::make_unique<Kept>();
  kept->document = std::make_unique<QTextDocument>();
  QTextDocument& document = *kept->document;
  // A plain text area shows only documents laid out as plain text; the document owns its layout.
  document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
  QObject::connect(&document, &QTextDocument::contentsChange, &document,
                   [written = &kept->written, &document](int, int, int added) {
                     // A change that leaves no undo or redo behind (setPlainText(), clear())
                     // started the storage afresh with the text it holds now.
                     if (!document.isUndoAvailable() && !document.isRedoAvailable())
                       *written = static_cast<std::uint64_t>(document.characterCount());
                     else
                       *written += static_cast<std::uint64_t>(added);
                   });
  return kept;
}

TextHistory::TextHistory(const QTextDocument& settings) {
  documents_.push_back(NewDocument());
  CopySettings(settings, Shown());
}

QTextDocument& TextHistory::Add() {
  DropAfterShown();
  QTextDocument& before = Shown();
  // Its redo went to a text that the click replaces.
  before.clearUndoRedoStacks(QTextDocument::RedoStack);

  // The shown document becomes the second latest and stays; older ones stay
  // while, newest first, they fit the budget together.
  std::uint64_t older = 0;
  std::size_t keep = documents_.size() - 1;
  while (keep > 0 && older + Bytes(keep - 1) <= BudgetBytes) older += Bytes(--keep);
  documents_.erase(documents_.begin(), documents_.begin() + static_cast<std::ptrdiff_t>(keep));

  auto kept = NewDocument();
  CopySettings(before, *kept->document);
  documents_.push_back(std::move(kept));
  shown_ = documents_.size() - 1;
  return Shown();
}

QTextDocument* TextHistory::Undo() {
  if (Shown().isUndoAvailable() || shown_ == 0) return nullptr;
  --shown_;
  return &Shown();
}

QTextDocument* TextHistory::Redo() {
  if (Shown().isRedoAvailable() || shown_ + 1 >= documents_.size()) return nullptr;
  ++shown_;
  return &Shown();
}

void TextHistory::DropAfterShown() { documents_.resize(shown_ + 1); }
