// Random edits, caret moves, undos, redos and clears on a text with its
// history: every undo and redo applies where it says, and undoing everything
// gives back the text the history started from exactly, redoing everything
// the last text. Under a small budget undo stops early, but redo still comes
// back to the last text.
#include "edit_history/edit_history.h"
#include "fuzz/fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Letters, blanks of either kind, a line break and half of a surrogate pair.
constexpr std::u16string_view Alphabet = u"aя \t\r\n\u00A0\xD83D";

void Apply(std::u16string& text, const std::optional<Edit>& edit) {
  fuzz::Require(edit.has_value());
  fuzz::Require(ApplyEdit(text, *edit));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const std::uint8_t budget = in.Next();
  const bool unlimited = budget == 0;
  EditHistory history(unlimited ? std::numeric_limits<std::size_t>::max() : std::size_t{budget} * 8);
  std::u16string text;
  for (std::uint8_t n = in.Next() % 8; n > 0; --n) text += Alphabet[in.Next() % Alphabet.size()];
  std::u16string start = text;
  std::int64_t ms = 0;

  while (!in.Empty()) {
    const std::uint8_t op = in.Next();
    ms += std::int64_t{in.Next()} * 4;  // pauses of up to a second, either side of the joining pause
    switch (op % 8) {
      case 4:
        history.EndStep();
        break;
      case 5:
        if (history.CanUndo()) Apply(text, history.Undo(HeldIn(text)));
        break;
      case 6:
        if (history.CanRedo()) Apply(text, history.Redo(HeldIn(text)));
        break;
      case 7:
        if (op & 0x80) {
          history.Clear();
          start = text;
        }
        break;
      default: {
        const std::size_t offset = in.Next() % (text.size() + 1);
        const std::size_t removing = in.Next() % (text.size() - offset + 1) % 5;
        std::u16string inserted;
        for (std::uint8_t k = in.Next() % 4; k > 0; --k) inserted += Alphabet[in.Next() % Alphabet.size()];
        Edit edit{offset, text.substr(offset, removing), inserted};
        fuzz::Require(ApplyEdit(text, edit));
        history.Record(std::move(edit), static_cast<EditKind>(op % 4), ms);
      }
    }
    fuzz::Require(history.CanUndo() == (history.UndoSteps() > 0) && history.CanRedo() == (history.RedoSteps() > 0));
  }

  while (history.CanRedo()) Apply(text, history.Redo(HeldIn(text)));
  const std::u16string last = text;
  while (history.CanUndo()) Apply(text, history.Undo(HeldIn(text)));
  fuzz::Require(!unlimited || text == start);
  fuzz::Require(!history.Undo(HeldIn(text)));
  while (history.CanRedo()) Apply(text, history.Redo(HeldIn(text)));
  fuzz::Require(text == last && !history.Redo(HeldIn(text)));
  return 0;
}
