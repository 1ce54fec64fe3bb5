// The text area's history across clicks: one document per click, oldest
// first, each keeping its own history of typing. Undo runs back through the
// shown document's own history and then on into the document before it; redo
// runs forward the same way, and an edit of the shown document drops the
// documents after it, as an edit drops a redo. The documents of earlier
// clicks are kept while they fit a memory budget, so that an ordinary text
// can be undone back to the very first one, and a long one at least to before
// the last click.
//
// This class holds that rule whole: it watches every document (one watcher
// each), tells an edit from an undo or redo step by the document's own undo
// stack, and keeps a running total of what its documents hold, so that a
// click touches only the documents that it drops.
#pragma once

#include <QTextDocument>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class TextHistory {
 public:
  // What the documents before the two latest may hold together, by
  // DocumentBytes; the oldest go first when they would hold more.
  static constexpr std::uint64_t BudgetBytes = std::uint64_t{64} << 20;
  // At most so many documents, however small: a bound on what a long session
  // of tiny clicks leaves behind beside the budget's own estimate.
  static constexpr std::size_t MaxDocuments = 1000;

  // What a document that is not shown holds, having kept `units` UTF-16 code
  // units in `blocks` lines and `commands` undo and redo commands: its
  // storage, each line's record, each command, and the part that every
  // document has, however short. A document that is not shown holds no
  // layout: it drops it when another is shown.
  static std::uint64_t DocumentBytes(std::uint64_t units, std::uint64_t blocks, std::uint64_t commands);

  // The history starts with one empty document, with the settings of
  // `settings`. `show` puts a document of the history on the screen; the
  // history calls it for every document that it shows from then on, the
  // first one included.
  TextHistory(const QTextDocument& settings, std::function<void(QTextDocument&)> show);
  ~TextHistory();
  TextHistory(const TextHistory&) = delete;
  TextHistory& operator=(const TextHistory&) = delete;

  QTextDocument& Shown() const;
  bool CanUndo() const { return Shown().isUndoAvailable() || shown_ > 0; }
  bool CanRedo() const { return Shown().isRedoAvailable() || shown_ + 1 < documents_.size(); }

  // A click: the documents after the shown one go (the click is a new edit,
  // as typing would be), and so do the oldest ones that no longer fit the
  // budget, before anything is built for the click's text. The new document,
  // empty and with the shown one's settings, is shown; the caller fills it.
  QTextDocument& Add();

  // One step back or forward into the document before or after the shown
  // one, which is then shown; false, with nothing done, when the shown
  // document's own history takes the step (its own undo() or redo()) or
  // when there is no step.
  bool Undo();
  bool Redo();

  // How many documents there are, and what those before the two latest hold
  // together by DocumentBytes: the figure that the budget holds.
  std::size_t Count() const { return documents_.size(); }
  std::uint64_t OlderBytes() const;

 private:
  struct Kept;
  std::unique_ptr<Kept> NewDocument();
  void Changed(Kept& kept, int removed, int added);
  void Recount(Kept& kept);
  void MoveTo(std::size_t index);
  void Forget(const Kept& kept);
  void Rest();
  void Rested();
  void DropAfterShown();
  void DropOldest();

  std::function<void(QTextDocument&)> show_;
  std::deque<std::unique_ptr<Kept>> documents_;
  std::size_t shown_ = 0;
  std::uint64_t total_ = 0;  // what all documents hold, by DocumentBytes
  std::uint64_t freed_ = 0;  // what the documents dropped since the last move held
  Kept* resting_ = nullptr;  // the document last left, which still holds its layout
  bool trimDue_ = false;     // a large document went or rested since the allocator gave memory back
  QTimer trim_;              // puts resting_ to rest and gives freed memory back once the window rests
  bool quiet_ = false;       // a change of the history's own, not the user's
};
