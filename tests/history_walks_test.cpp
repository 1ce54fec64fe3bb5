// The walks of history_walks.txt played on the shared history alone, with a
// text, a caret and a clock standing in for a window: every window's test
// plays the same walks with real input, so a row that fails here is a fault
// of the table or of the rule, and one that fails only in a window is that
// window's.
#include "support/history_walks.h"
#include "edit_history/edit_history.h"
#include "shift/shift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// A text area as the windows have it: its text, its selection, where the
// focus is, the step box and the window's clock.
class Area {
 public:
  void Do(const walks::Action& act) {
    const std::u16string argument = unicode::Utf16(act.argument);
    if (act.action == "type") {
      for (const char16_t c : argument) {
        Replace(std::u16string(1, c), EditKind::Typing);
        ms_ += 20;
      }
    } else if (act.action == "paste") {
      Replace(argument, EditKind::Other);
    } else if (act.action == "pause") {
      ms_ += EditJoinPauseMs + 100;
    } else if (act.action == "key") {
      Key(act.argument);
    } else if (act.action == "step") {
      step_ = std::stoi(act.argument);
      history_.EndStep();  // the focus left the area
    } else if (act.action == "encode" || act.action == "decode") {
      std::u16string shifted = shift::ShiftLetters(text_, act.action == "encode", step_);
      if (shifted != text_) {
        Edit click{0, text_, shifted};
        text_ = std::move(shifted);
        history_.Record(std::move(click), EditKind::Click, ms_);
      }
      history_.EndStep();
      Place(0);
    } else if (act.action == "area") {
      history_.EndStep();
      Place(text_.size());
    } else if (act.action == "undo" || act.action == "redo") {
      const auto edit = act.action == "undo" ? history_.Undo(HeldIn(text_)) : history_.Redo(HeldIn(text_));
      if (edit) {
        ASSERT_TRUE(ApplyEdit(text_, *edit));
        Place(edit->offset + edit->inserted.size());
      }
    }
    ms_ += 50;
  }

  const std::u16string& Text() const { return text_; }

 private:
  void Place(std::size_t caret) { anchor_ = caret_ = caret; }
  std::size_t From() const { return std::min(anchor_, caret_); }
  std::size_t To() const { return std::max(anchor_, caret_); }

  void Replace(std::u16string inserted, EditKind kind) {
    Edit edit{From(), text_.substr(From(), To() - From()), std::move(inserted)};
    const std::size_t caret = edit.offset + edit.inserted.size();
    ASSERT_TRUE(ApplyEdit(text_, edit));
    history_.Record(std::move(edit), kind, ms_);
    Place(caret);
  }

  void Delete(bool before) {
    if (From() == To()) {
      if (before ? caret_ == 0 : caret_ == text_.size()) return;
      anchor_ = before ? caret_ - 1 : caret_ + 1;  // the one unit before or after the caret
    }
    Replace(u"", EditKind::Deleting);
  }

  void Key(const std::string& key) {
    if (key == "BackSpace" || key == "Delete") {
      Delete(key == "BackSpace");
      return;
    }
    if (key == "Ctrl+C") return;
    history_.EndStep();  // every other key moves the caret or the selection
    if (key == "Left") {
      const std::size_t at = From() == To() && caret_ > 0 ? caret_ - 1 : From();
      Place(at);
    } else if (key == "Right") {
      const std::size_t at = From() == To() && caret_ < text_.size() ? caret_ + 1 : To();
      Place(at);
    } else if (key == "End" || key == "Ctrl+End") {
      Place(text_.size());
    } else if (key == "Ctrl+A") {
      anchor_ = 0;
      caret_ = text_.size();
    } else {
      FAIL() << "no such key in the walks: " << key;
    }
  }

  std::u16string text_;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  std::int32_t step_ = 1;
  std::int64_t ms_ = 0;
  EditHistory history_;
};

class HistoryWalks : public testing::TestWithParam<walks::Walk> {};

TEST_P(HistoryWalks, OnTheSharedHistory) {
  Area area;
  for (const walks::Action& act : GetParam().actions) {
    SCOPED_TRACE("history_walks.txt:" + std::to_string(act.line) + ": " + act.action + " " + act.argument);
    ASSERT_NO_FATAL_FAILURE(area.Do(act));
    ASSERT_EQ(unicode::Utf8(area.Text()), act.text);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HistoryWalks, testing::ValuesIn(walks::Read(walks::DefaultPath())),
                         [](const testing::TestParamInfo<walks::Walk>& info) { return info.param.name; });

}  // namespace
