// The documents by which the text area shows a click step at once, either
// way: the document a click left, which its undo shows again, and the one it
// made, which its redo shows again. The area's history (EditHistory) decides
// every step; a document is kept only while the history keeps its click's
// step, and only saves writing a whole text anew.
//
// A document that is not shown never changes, so the one a click left still
// holds the text before the click when its undo comes; the area asks
// ShowsUnchanged whether the shown one still holds the text the click made,
// which a document cannot be asked cheaply.
#pragma once

#include <QTextDocument>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class ClickDocuments {
 public:
  // Starts with one empty document, with the settings of `settings`. The
  // documents of clicks before the two latest are kept while they and the
  // history's steps hold no more than `budgetBytes` together. `show` puts a document on the screen;
  // it is called for every document shown, the first included.
  ClickDocuments(const QTextDocument& settings, std::size_t budgetBytes, std::function<void(QTextDocument&)> show);
  ~ClickDocuments();
  ClickDocuments(const ClickDocuments&) = delete;
  ClickDocuments& operator=(const ClickDocuments&) = delete;

  QTextDocument& Shown() const;

  // A click: the shown document is kept for its undo, and a new one, empty
  // and with the shown one's settings, is shown; the caller fills it, then
  // names the click's step (Made), or else lets the history drop it (Keep).
  QTextDocument& Add();
  void Made(std::uint64_t serial);

  // Shows the document that the undo (Before) or redo (After) of the click
  // `serial` leaves; false, with nothing shown, where none is kept.
  bool ShowBefore(std::uint64_t serial);
  bool ShowAfter(std::uint64_t serial);
  // Whether the shown document holds, with no change since, the text before
  // the click `serial` (after: the text the click made).
  bool ShowsUnchanged(std::uint64_t serial, bool after) const;
  // The shown document's text changed, `written` code units written into it.
  void Changed(std::size_t written);

  // Drops the documents of clicks whose steps `keeps` says the history no
  // longer holds, and those beyond the budget, which they share with the
  // history's steps (`historyBytes`).
  void Keep(const std::function<bool(std::uint64_t serial)>& keeps, std::size_t historyBytes);
  // Memory freed elsewhere (a history's step), given back to the system
  // once the window rests, with that of the documents dropped.
  void Freed(std::size_t bytes);

  std::size_t Count() const;  // the documents kept, the shown one included

  // Called once the window rests when the shown document keeps much more of
  // texts written and deleted in it than it shows: the area fills it anew
  // with its own text (it alone can keep its caret and view), then says so.
  void OnWasteful(std::function<void(QTextDocument&)> refill) { refill_ = std::move(refill); }
  void Refilled();

 private:
  struct Kept;
  struct Click {
    std::uint64_t serial = 0;  // 0: the step not named yet
    std::size_t bytes = 0;     // what `before` holds, by its cost
    std::shared_ptr<Kept> before;
    std::shared_ptr<Kept> after;
  };
  static std::shared_ptr<Kept> NewDocument();
  void MoveTo(const std::shared_ptr<Kept>& next, std::uint64_t serial, bool after);
  void Rest();
  void Rested();

  std::size_t budget_;
  std::size_t held_ = 0;  // what the clicks' documents before them hold together
  std::function<void(QTextDocument&)> show_;
  std::function<void(QTextDocument&)> refill_;
  std::deque<Click> clicks_;  // oldest first
  // Dropped and not yet freed: freeing a long document's lines takes a
  // while, which waits for the window to rest, or for the next click.
  std::vector<Click> dropped_;
  std::size_t droppedBytes_ = 0;
  void FreeDropped();
  std::shared_ptr<Kept> shown_;
  std::weak_ptr<Kept> resting_;  // the document last left, which still holds its layout
  bool trimDue_ = false;         // much memory freed since the allocator last gave it back
  std::size_t freed_ = 0;
  QTimer trim_;  // puts resting_ to rest and gives freed memory back once the window rests
};
