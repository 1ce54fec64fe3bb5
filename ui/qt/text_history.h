// The text area's history across clicks: one document per click, oldest
// first, each keeping its own history of typing. Undo runs back through the
// shown document's own history and then on into the document before it; redo
// runs forward the same way. The documents of earlier clicks are kept while
// they fit a memory budget, so that an ordinary text can be undone back to
// the very first one, and a long one at least to before the last click.
#pragma once

#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TextHistory {
 public:
  // What the documents before the two latest may hold together, by the
  // estimate of DocumentBytes; the oldest go first when they would hold more.
  static constexpr std::uint64_t BudgetBytes = std::uint64_t{64} << 20;

  // What a document of `units` UTF-16 code units in `blocks` lines holds
  // once it has been shown: its text and each line's layout, and the part
  // that every document has, however short.
  static std::uint64_t DocumentBytes(std::uint64_t units, std::uint64_t blocks);

  // What the document at `index`, oldest first, is counted as holding: by
  // DocumentBytes, its text being every code unit written into it since it
  // last started afresh, which its storage keeps for as long as its own undo
  // may bring them back.
  std::uint64_t Bytes(std::size_t index) const;

  // The history starts with one empty document, shown, with the settings of `settings`.
  explicit TextHistory(const QTextDocument& settings);

  QTextDocument& Shown() const { return *documents_[shown_]->document; }
  bool CanUndo() const { return Shown().isUndoAvailable() || shown_ > 0; }
  bool CanRedo() const { return Shown().isRedoAvailable() || shown_ + 1 < documents_.size(); }

  // A click: the documents after the shown one go (the click is a new edit,
  // as typing would be), and so do the oldest ones that no longer fit the
  // budget, before anything is built for the click's text. Returns the new
  // document, empty and with the shown one's settings, which the caller shows
  // and then fills; it is Shown() from now on.
  QTextDocument& Add();

  // One step back or forward. When the shown document's own history cannot
  // take it, the document before or after it, which is then Shown(); nothing
  // when the shown document takes the step itself, or when there is no step.
  QTextDocument* Undo();
  QTextDocument* Redo();

  // The shown document was edited where redo would have gone to a later one:
  // those go, as an edit drops its redo.
  void DropAfterShown();

 private:
  // A document and the code units written into it since it last started afresh.
  struct Kept {
    std::uint64_t written = 0;  // outlives the document, whose changes it counts
    std::unique_ptr<QTextDocument> document;
  };
  static std::unique_ptr<Kept> NewDocument();

  std::vector<std::unique_ptr<Kept>> documents_;
  std::size_t shown_ = 0;
};
