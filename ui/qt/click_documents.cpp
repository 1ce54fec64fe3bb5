#include "ui/qt/click_documents.h"

#include <QPlainTextDocumentLayout>

#include <algorithm>
#include <utility>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace {

// Gives back to the system what the allocator keeps of memory freed in the
// middle of its heap, once the window has rested for a second after at
// least 4 MiB went: a long text's lines are many small blocks, and a long
// step's texts land in the heap once the allocator has raised its threshold
// for mapping them apart, which it would otherwise keep for the process
// however little it holds. Its walk over the heap takes about a fifth of a
// 10 MB click, so it waits, as does the freeing of the layout of the
// document last left (Rest).
constexpr std::size_t TrimAfterBytes = std::size_t{4} << 20;
constexpr int TrimAfterMs = 1000;
constexpr int KeepLayoutUnits = 1'000'000;
// What a document that is not shown holds, measured with click_bench
// --memory documents, each with some margin: two bytes a code unit, each
// line's record, and the part that every document has, however short
// (10.6 KiB by 899 documents of one short line, 138 to 147 bytes a line by
// 11 of 10,000 lines).
std::size_t DocumentBytes(const QTextDocument& document) {
  constexpr std::size_t BytesPerUnit = 2;
  constexpr std::size_t BytesPerBlock = 160;
  constexpr std::size_t BytesPerDocument = 16384;
  return BytesPerDocument + static_cast<std::size_t>(document.characterCount()) * BytesPerUnit +
         static_cast<std::size_t>(document.blockCount()) * BytesPerBlock;
}

void GiveBackFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// A plain text layout that does no work while its document is not shown: a
// document that stops being shown gets a fresh one of these once the window
// rests, which frees the old layout's lines (a document laid out once keeps
// a layout object for each of its lines, and one long line keeps its whole
// shaping), and would otherwise lay out a one-line document in full, at once.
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

// Whether a document keeps at least 4 MiB more of texts written into it
// than it holds now.
template <typename Kept>
bool Wasteful(const Kept& kept) {
  return kept.written > static_cast<std::size_t>(kept.document->characterCount()) + TrimAfterBytes / sizeof(char16_t);
}

// What the text area has set on the document it shows.
void CopySettings(const QTextDocument& from, QTextDocument& to) {
  if (to.defaultFont() != from.defaultFont()) to.setDefaultFont(from.defaultFont());
  to.setDefaultTextOption(from.defaultTextOption());
  to.setDocumentMargin(from.documentMargin());
}

}  // namespace

// A document, and the click text it holds unchanged since it was shown for
// that click's step, if any.
struct ClickDocuments::Kept {
  std::unique_ptr<QTextDocument> document;
  std::uint64_t serial = 0;  // 0: none known
  bool after = false;
  bool dormant = false;  // its layout rests
  // The code units written into it since it was last filled: a document
  // keeps what was written and deleted again in its storage, which only
  // filling it anew gives back.
  std::size_t written = 0;
};

ClickDocuments::ClickDocuments(const QTextDocument& settings, std::size_t budgetBytes,
                               std::function<void(QTextDocument&)> show)
    : budget_(budgetBytes), show_(std::move(show)) {
  trim_.setSingleShot(true);
  trim_.setInterval(TrimAfterMs);
  QObject::connect(&trim_, &QTimer::timeout, &trim_, [this] { Rested(); });
  shown_ = NewDocument();
  CopySettings(settings, Shown());
  show_(Shown());
}

ClickDocuments::~ClickDocuments() = default;

QTextDocument& ClickDocuments::Shown() const { return *shown_->document; }

std::size_t ClickDocuments::Count() const {
  std::size_t count = 1;
  const Kept* last = shown_.get();
  for (const Click& click : clicks_) {
    for (const Kept* kept : {click.before.get(), click.after.get()}) {
      if (kept && kept != last && kept != shown_.get()) ++count;
      if (kept) last = kept;
    }
  }
  return count;
}

std::shared_ptr<ClickDocuments::Kept> ClickDocuments::NewDocument() {
  auto kept = std::make_shared<Kept>();
  kept->document = std::make_unique<QTextDocument>();
  QTextDocument& document = *kept->document;
  // A plain text area shows only documents laid out as plain text; the document owns its layout.
  document.setDocumentLayout(new KeptLayout(&document, false));
  // The area's history is the one history: a document's own would only keep
  // every text pasted and deleted in it.
  document.setUndoRedoEnabled(false);
  return kept;
}

QTextDocument& ClickDocuments::Add() {
  // Those dropped go before anything is built for the click's text, when
  // they hold much; short ones wait for the rest, as freeing them is then
  // most of what a click would add to its bare fill.
  if (droppedBytes_ >= TrimAfterBytes) FreeDropped();
  // A click after an undo: the clicks whose redo it replaces go with their steps.
  auto next = NewDocument();
  Click click;
  click.before = shown_;
  click.after = next;
  clicks_.push_back(std::move(click));
  CopySettings(Shown(), *next->document);
  MoveTo(next, 0, true);
  return Shown();
}

void ClickDocuments::Made(std::uint64_t serial) {
  if (clicks_.empty() || clicks_.back().serial != 0) return;
  clicks_.back().serial = serial;
  // What the document it left holds, which it keeps while it is not shown.
  clicks_.back().bytes = DocumentBytes(*clicks_.back().before->document);
  held_ += clicks_.back().bytes;
  clicks_.back().before->serial = serial;
  clicks_.back().before->after = false;
  shown_->serial = serial;
  shown_->after = true;
}

bool ClickDocuments::ShowBefore(std::uint64_t serial) {
  const auto click = std::find_if(clicks_.begin(), clicks_.end(),
                                  [&](const Click& kept) { return kept.serial == serial && kept.after == shown_; });
  if (click == clicks_.end()) return false;
  MoveTo(click->before, serial, false);
  return true;
}

bool ClickDocuments::ShowAfter(std::uint64_t serial) {
  const auto click = std::find_if(clicks_.begin(), clicks_.end(),
                                  [&](const Click& kept) { return kept.serial == serial && kept.before == shown_; });
  if (click == clicks_.end()) return false;
  MoveTo(click->after, serial, true);
  return true;
}

bool ClickDocuments::ShowsUnchanged(std::uint64_t serial, bool after) const {
  return serial != 0 && shown_->serial == serial && shown_->after == after;
}

void ClickDocuments::Changed(std::size_t written) {
  shown_->serial = 0;
  shown_->written += written;
  if (Wasteful(*shown_)) trim_.start();  // filled anew once the window rests
}

void ClickDocuments::MoveTo(const std::shared_ptr<Kept>& next, std::uint64_t serial, bool after) {
  QTextDocument& to = *next->document;
  if (next == resting_.lock()) {
    // Left a moment ago and still laid out: its settings are the area's, but for a new font.
    resting_.reset();
    if (to.defaultFont() != Shown().defaultFont()) to.setDefaultFont(Shown().defaultFont());
  } else if (next->dormant) {
    // Set while its layout still rests, which would otherwise lay the whole text out for each.
    CopySettings(Shown(), to);
    static_cast<KeptLayout*>(to.documentLayout())->Wake();
    next->dormant = false;
  }
  const std::shared_ptr<Kept> left = shown_;
  shown_ = next;
  shown_->serial = serial;
  shown_->after = after;
  show_(to);
  // The document left goes to rest once the window rests, so that a step
  // does not wait for its lines' layouts to be freed; one at most waits so.
  Rest();
  resting_ = left;
  trim_.start();
}

void ClickDocuments::Rest() {
  const std::shared_ptr<Kept> resting = resting_.lock();
  resting_.reset();
  if (!resting || resting == shown_) return;
  QTextDocument& document = *resting->document;
  document.setDocumentLayout(new KeptLayout(&document, true));
  resting->dormant = true;
  if (Wasteful(*resting)) {
    // Filled anew with its own text, while its layout rests: what it kept
    // of texts pasted and deleted in it goes, which would otherwise stay for
    // as long as its click's step.
    document.setPlainText(document.toRawText());
    Freed(resting->written * sizeof(char16_t));
    resting->written = static_cast<std::size_t>(document.characterCount());
  }
  Freed(static_cast<std::size_t>(document.characterCount()) * sizeof(char16_t));
}

void ClickDocuments::FreeDropped() {
  dropped_.clear();
  droppedBytes_ = 0;
}

void ClickDocuments::Rested() {
  FreeDropped();
  // A short document left keeps its layout through the rest, so that its
  // undo after one costs no more than right away: at most a few MiB of
  // empty line layouts, or the shaping of a line of a million units.
  const std::shared_ptr<Kept> resting = resting_.lock();
  if (!resting || resting->document->characterCount() >= KeepLayoutUnits) Rest();
  if (Wasteful(*shown_) && refill_) refill_(Shown());
  if (trimDue_) GiveBackFreedMemory();
  trimDue_ = false;
  freed_ = 0;
}

void ClickDocuments::Refilled() {
  Freed(shown_->written * sizeof(char16_t));
  shown_->written = static_cast<std::size_t>(Shown().characterCount());
}

void ClickDocuments::Freed(std::size_t bytes) {
  freed_ += bytes;
  if (freed_ < TrimAfterBytes) return;
  trimDue_ = true;
  trim_.start();
}

void ClickDocuments::Keep(const std::function<bool(std::uint64_t)>& keeps, std::size_t historyBytes) {
  // The history drops steps from its oldest end (its budget) and from its
  // latest (a redo replaced): so do the clicks here, whose serials run in
  // the same order. Then the oldest go, but for the two latest, while the
  // documents the clicks left and the history's steps hold more together
  // than the budget: a click whose document went is still undone, by
  // writing its text.
  const auto drop = [this](Click& click) {
    held_ -= click.bytes;
    droppedBytes_ += click.bytes;
    Freed(click.bytes);
    dropped_.push_back(std::move(click));
  };
  while (!clicks_.empty() && (clicks_.back().serial == 0 || !keeps(clicks_.back().serial))) {
    drop(clicks_.back());
    clicks_.pop_back();
  }
  while (!clicks_.empty() &&
         (!keeps(clicks_.front().serial) || (clicks_.size() > 2 && held_ + historyBytes > budget_))) {
    drop(clicks_.front());
    clicks_.pop_front();
  }
  if (!dropped_.empty()) trim_.start();
}

#include "click_documents.moc"
