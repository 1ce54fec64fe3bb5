/*
 * Drives EditHistory beside a real string and checks which texts undo and redo bring back.
 * Scripted Acts are played by Area, which applies each edit to its text and then records it, so
 * that text and history stay in step; Area::Walk then lists the texts that undo reaches. One table
 * of cases covers how edits join into steps, another which steps a byte budget keeps, and single
 * tests cover clearing, texts changed behind the history's back, ApplyEdit and the byte count.
 * Times are plain numbers in the cases, so no test waits for a clock.
 */
#include "edit_history/edit_history.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One thing done to the text area: an edit recorded (with `removing` code units
// at `offset` replaced by `inserted`), a caret move, an undo or a redo.
enum class Op { Edit, End, Undo, Redo };

// Only Op::Edit uses the fields after op; for the other operations Do looks at op alone.
struct Act {
  Op op = Op::Edit;
  EditKind kind = EditKind::Typing;
  std::size_t offset = 0;
  std::size_t removing = 0;
  std::u16string inserted;
  std::int64_t timeMs = 0;
};

Act Type(std::size_t at, std::u16string text, std::int64_t ms) {
  return {Op::Edit, EditKind::Typing, at, 0, std::move(text), ms};
}
// Typing over a selection of n code units: still EditKind::Typing, but with something removed.
Act Over(std::size_t at, std::size_t n, std::u16string text, std::int64_t ms) {
  return {Op::Edit, EditKind::Typing, at, n, std::move(text), ms};
}
// The caret is where it stood before the key, so it must be at least 1: BackSpace(4) on "abcd"
// removes the "d" at offset 3. A run of them counts the caret down, while a run of Delete repeats
// the same caret.
Act BackSpace(std::size_t caret, std::int64_t ms) { return {Op::Edit, EditKind::Deleting, caret - 1, 1, u"", ms}; }
Act Delete(std::size_t caret, std::int64_t ms) { return {Op::Edit, EditKind::Deleting, caret, 1, u"", ms}; }
Act Paste(std::size_t at, std::u16string text, std::int64_t ms) {
  return {Op::Edit, EditKind::Other, at, 0, std::move(text), ms};
}
// Replaces the first n code units, as a click that rewrites the text from its start does.
Act Click(std::size_t n, std::u16string text, std::int64_t ms) {
  return {Op::Edit, EditKind::Click, 0, n, std::move(text), ms};
}
const Act End{Op::End, EditKind::Typing, 0, 0, u"", 0};
const Act Undo{Op::Undo, EditKind::Typing, 0, 0, u"", 0};
const Act Redo{Op::Redo, EditKind::Typing, 0, 0, u"", 0};

// A text and its history, driven as a window drives them.
struct Area {
  std::u16string text;
  EditHistory history;

  // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // end the test as well.
  void Do(const Act& act) {
    switch (act.op) {
      case Op::Edit: {
        // The removed text has to be copied out before ApplyEdit changes the string, and the edit
        // is moved into the history only after ApplyEdit has used it.
        Edit edit{act.offset, text.substr(act.offset, act.removing), act.inserted};
        ASSERT_TRUE(ApplyEdit(text, edit));
        history.Record(std::move(edit), act.kind, act.timeMs);
        break;
      }
      case Op::End:
        history.EndStep();
        break;
      case Op::Undo:
      case Op::Redo: {
        // Undo and redo both return an edit that is ready to apply to the current text: its
        // removed part is what the text holds now, so ApplyEdit serves both directions.
        const auto edit = act.op == Op::Undo ? history.Undo(HeldIn(text)) : history.Redo(HeldIn(text));
        ASSERT_TRUE(edit);
        ASSERT_TRUE(ApplyEdit(text, *edit));
        break;
      }
    }
  }

  // Every text from the oldest that undo reaches to the one shown, undoing
  // all the way and then redoing back; each undo's and redo's `removed` must
  // be in the text where it says.
  std::vector<std::u16string> Walk() {
    // Must start with nothing left to redo, as the second loop would otherwise run past the
    // starting text and make forward longer than back. The text ends as it began. Failures here
    // are EXPECTs because ASSERT cannot be used in a function that returns a value.
    std::vector<std::u16string> back{text};
    while (const auto edit = history.Undo(HeldIn(text))) {
      EXPECT_TRUE(ApplyEdit(text, *edit));
      back.insert(back.begin(), text);
    }
    std::vector<std::u16string> forward{text};
    while (const auto edit = history.Redo(HeldIn(text))) {
      EXPECT_TRUE(ApplyEdit(text, *edit));
      forward.push_back(text);
    }
    EXPECT_EQ(forward, back) << "redo brings back what undo took";
    return back;
  }
};

// The list in steps starts with the text before any edit, so it is one longer than the number of
// undo steps.
struct JoinCase {
  const char* name;
  std::u16string start;
  std::vector<Act> acts;
  std::vector<std::u16string> steps;  // the texts undo goes back through, oldest first
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class Joining : public testing::TestWithParam<JoinCase> {};

TEST_P(Joining, GroupsTheEditsIntoSteps) {
  const JoinCase& c = GetParam();
  Area area{c.start, EditHistory()};
  for (const Act& act : c.acts) ASSERT_NO_FATAL_FAILURE(area.Do(act));
  EXPECT_EQ(area.Walk(), c.steps);
}

using T = std::vector<std::u16string>;

INSTANTIATE_TEST_SUITE_P(
    Edits, Joining,
    testing::Values(
        JoinCase{"TypedRunIsOneStep", u"", {Type(0, u"a", 0), Type(1, u"b", 100), Type(2, u"c", 200)}, T{u"", u"abc"}},
        JoinCase{"WordAndItsBlanksAreOneStep",
                 u"",
                 {Type(0, u"x", 0), Type(1, u"y", 1), Type(2, u" ", 2), Type(3, u"\r\n", 3), Type(5, u"z", 4),
                  Type(6, u"\u00A0", 5), Type(7, u"w", 6)},
                 T{u"", u"xy \r\n", u"xy \r\nz\u00A0", u"xy \r\nz\u00A0w"}},
        JoinCase{"PauseStartsAStep", u"", {Type(0, u"a", 0), Type(1, u"b", 501)}, T{u"", u"a", u"ab"}},
        JoinCase{"PauseOfTheLimitJoins", u"", {Type(0, u"a", 0), Type(1, u"b", 500)}, T{u"", u"ab"}},
        JoinCase{"ClockBackStartsAStep", u"", {Type(0, u"a", 100), Type(1, u"b", 50)}, T{u"", u"a", u"ab"}},
        JoinCase{"CaretMoveStartsAStep", u"", {Type(0, u"a", 0), End, Type(1, u"b", 1)}, T{u"", u"a", u"ab"}},
        JoinCase{
            "TypingElsewhereStartsAStep", u"abc", {Type(3, u"x", 0), Type(0, u"y", 1)}, T{u"abc", u"abcx", u"yabcx"}},
        JoinCase{"TypingOverASelectionStartsAStepThenJoins",
                 u"ab",
                 {Type(2, u"c", 0), Over(0, 3, u"x", 1), Type(1, u"y", 2)},
                 T{u"ab", u"abc", u"xy"}},
        JoinCase{
            "BackSpaceRunIsOneStep", u"abcd", {BackSpace(4, 0), BackSpace(3, 1), BackSpace(2, 2)}, T{u"abcd", u"a"}},
        JoinCase{"DeleteRunIsOneStep", u"abcd", {Delete(1, 0), Delete(1, 1), Delete(1, 2)}, T{u"abcd", u"a"}},
        JoinCase{"DeleteThenBackSpaceJoin", u"abcd", {Delete(2, 0), BackSpace(2, 1)}, T{u"abcd", u"ad"}},
        JoinCase{"BackSpaceAfterACaretMoveStartsAStep",
                 u"abcd",
                 {BackSpace(4, 0), End, BackSpace(3, 1)},
                 T{u"abcd", u"abc", u"ab"}},
        JoinCase{
            "BackSpaceElsewhereStartsAStep", u"abcd", {BackSpace(4, 0), BackSpace(1, 1)}, T{u"abcd", u"abc", u"bc"}},
        JoinCase{
            "DeletingAfterAPauseStartsAStep", u"abc", {BackSpace(3, 0), BackSpace(2, 900)}, T{u"abc", u"ab", u"a"}},
        JoinCase{"TypingAndDeletingAreStepsApart",
                 u"",
                 {Type(0, u"ab", 0), BackSpace(2, 1), Type(1, u"c", 2)},
                 T{u"", u"ab", u"a", u"ac"}},
        JoinCase{"PastesAreStepsOfTheirOwn",
                 u"",
                 {Type(0, u"a", 0), Paste(1, u"b", 1), Paste(2, u"c", 2), Type(3, u"d", 3)},
                 T{u"", u"a", u"ab", u"abc", u"abcd"}},
        JoinCase{"ClicksAreStepsOfTheirOwn",
                 u"Я",
                 {Click(1, u"А", 0), Click(1, u"Б", 1), Type(1, u"x", 2)},
                 T{u"Я", u"А", u"Б", u"Бx"}},
        JoinCase{"TypingAfterAnUndoStartsAStep",
                 u"",
                 {Type(0, u"a", 0), End, Type(1, u"b", 1), Undo, Type(1, u"c", 2)},
                 T{u"", u"a", u"ac"}},
        JoinCase{"RecordingAfterAnUndoDropsTheRedo",
                 u"",
                 {Paste(0, u"a", 0), Paste(1, u"b", 1), Paste(2, u"c", 2), Undo, Undo, Paste(1, u"d", 3)},
                 T{u"", u"a", u"ad"}},
        JoinCase{"UndoAndRedoInTheMiddleKeepEveryStep",
                 u"",
                 {Paste(0, u"a", 0), Type(1, u"b", 1), Undo, Undo, Redo, Redo},
                 T{u"", u"a", u"ab"}}),
    [](const testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

TEST(EditHistory, ClearLeavesNothingToUndoOrRedo) {
  Area area{u"", EditHistory()};
  // The closing Undo leaves one step on each side, so Clear has both an undo and a redo to remove.
  for (const Act& act : {Paste(0, u"a", 0), Paste(1, u"b", 1), Undo}) ASSERT_NO_FATAL_FAILURE(area.Do(act));
  area.history.Clear();
  EXPECT_FALSE(area.history.CanUndo());
  EXPECT_FALSE(area.history.CanRedo());
  EXPECT_FALSE(area.history.Undo(HeldIn(area.text)));
  EXPECT_FALSE(area.history.Redo(HeldIn(area.text)));
  EXPECT_EQ(area.history.Bytes(), 0U);
}

// A change the history did not hear of: a step is given only where the text
// still holds what it takes away, and otherwise the whole history goes, so
// that no later step can be applied to a text it does not know either.
TEST(EditHistory, AStepIsGivenOnlyWhereTheTextHoldsWhatItTakesAway) {
  // Undoing "ef" keeps a redo in the history, which lets the test see that a refused undo discards
  // that side too.
  Area area{u"", EditHistory()};
  for (const Act& act : {Paste(0, u"ab", 0), Paste(2, u"cd", 1), Paste(4, u"ef", 2), Undo})
    ASSERT_NO_FATAL_FAILURE(area.Do(act));
  ASSERT_EQ(area.text, u"abcd");

  std::u16string changed = u"abXd";  // the "cd" that undo would take away is gone
  EXPECT_FALSE(area.history.Undo(HeldIn(changed)));
  EXPECT_FALSE(area.history.CanUndo());
  EXPECT_FALSE(area.history.CanRedo()) << "the redo of \"ef\" went with the rest";
  EXPECT_EQ(area.history.Bytes(), 0U);

  // Typing after a paste is a step of its own, so the undo asked for below would take "c" away at
  // offset 2, while "a" ends at 1.
  Area moved{u"", EditHistory()};
  for (const Act& act : {Paste(0, u"ab", 0), Type(2, u"c", 1)}) ASSERT_NO_FATAL_FAILURE(moved.Do(act));
  std::u16string shorter = u"a";  // the step's offset lies past the text's end
  EXPECT_FALSE(moved.history.Undo(HeldIn(shorter)));
  EXPECT_FALSE(moved.history.CanUndo());
}

TEST(EditHistory, ApplyRefusesAnEditThatDoesNotMatchTheText) {
  std::u16string text = u"abc";
  // The three refusals differ: "b" stands where "x" is expected, offset 4 is past the end at 3,
  // and "cd" begins to match at 2 but runs over the end.
  EXPECT_FALSE(ApplyEdit(text, Edit{1, u"x", u"y"}));
  EXPECT_FALSE(ApplyEdit(text, Edit{4, u"", u"y"}));
  EXPECT_FALSE(ApplyEdit(text, Edit{2, u"cd", u""}));
  EXPECT_EQ(text, u"abc");
  // An offset equal to the length is valid when nothing is removed, and appends.
  EXPECT_TRUE(ApplyEdit(text, Edit{3, u"", u"d"}));
  EXPECT_EQ(text, u"abcd");
}

// Every edit of these holds ten code units, so that a budget is a number of steps.
constexpr std::size_t Units = 10;
Act PasteAtEnd(const Area& area) { return Paste(area.text.size(), std::u16string(Units, u'п'), 0); }
// Five code units out and five in make the ten. The new letter is the one after the current first
// letter, so each click gives a text that differs from the one before.
Act ClickOn(const Area& area) { return Click(Units / 2, std::u16string(Units / 2, area.text[0] + 1), 0); }

enum class Step { Paste, Click };

struct BudgetCase {
  const char* name;
  std::size_t budgetSteps;  // the budget holds this many steps; 0: not even one
  std::vector<Step> steps;
  std::size_t kept;  // how many steps undo takes afterwards
};

void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

class Budget : public testing::TestWithParam<BudgetCase> {};

TEST_P(Budget, DropsTheOldestStepsButTheClicksKept) {
  const BudgetCase& c = GetParam();
  // Measured on an edit that only inserts, yet used for clicks too, which relies on StepBytes
  // counting removed and inserted code units alike.
  const std::size_t step = EditHistory::StepBytes(Edit{0, u"", std::u16string(Units, u'x')});
  Area area{std::u16string(Units / 2, u'а'), EditHistory(c.budgetSteps == 0 ? 1 : c.budgetSteps * step)};
  // Holds the starting text and one text per step: five pastes give six texts, and with three
  // steps kept, undo must walk through the last four.
  std::vector<std::u16string> texts{area.text};
  for (const Step s : c.steps) {
    ASSERT_NO_FATAL_FAILURE(area.Do(s == Step::Paste ? PasteAtEnd(area) : ClickOn(area)));
    texts.push_back(area.text);
  }
  EXPECT_EQ(area.history.UndoSteps(), c.kept);
  EXPECT_EQ(area.history.Bytes(), c.kept * step);
  // Undo goes back exactly through the latest texts, as far as the kept steps reach.
  EXPECT_EQ(area.Walk(),
            std::vector<std::u16string>(texts.end() - static_cast<std::ptrdiff_t>(c.kept) - 1, texts.end()));
}

constexpr Step P = Step::Paste;
constexpr Step C = Step::Click;

// The expected counts let up to two of the latest clicks outlast the budget while the pastes after
// them fit it by themselves. With a budget of 3, {P, C, P, P, C, P} loses only its first paste and
// keeps five steps, as three pastes follow the older click. In {C, P, P, P, P} four pastes follow,
// so the click goes and three pastes stay.
INSTANTIATE_TEST_SUITE_P(Steps, Budget,
                         testing::Values(BudgetCase{"AllWithinTheBudgetStay", 3, {P, P, P}, 3},
                                         BudgetCase{"OldestGoFirst", 3, {P, P, P, P, P}, 3},
                                         BudgetCase{"LatestStepStaysBeyondTheBudget", 0, {P, P, P}, 1},
                                         BudgetCase{"TwoLatestClicksAndWhatFollowsStay", 3, {P, C, P, P, C, P}, 5},
                                         BudgetCase{"OneClickAndWhatFollowsStay", 2, {P, P, C, P, P}, 3},
                                         BudgetCase{"PastesAfterAClickBeyondTheBudgetTakeItToo", 3, {C, P, P, P, P}, 3},
                                         BudgetCase{"PastesAfterTwoClicksBeyondTheBudget", 2, {C, P, C, P, P}, 3},
                                         BudgetCase{"OlderClicksGo", 0, {C, C, C, C, C}, 2},
                                         BudgetCase{"OlderClicksStayWithinTheBudget", 4, {C, C, C, C, C, C}, 4},
                                         BudgetCase{"StepsBeforeTheClicksGoFirst", 3, {P, P, P, C, C}, 3}),
                         [](const testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

TEST(EditHistory, BytesCountTheKeptTextsOnly) {
  // A joined step counts as the one step it is; the redo that a new edit drops no longer counts.
  Area area{u"abc", EditHistory()};
  // "d" and "e" join into "de" at 3, the undo takes "fg" back, and the backspace then removes "e"
  // at 4 and drops the redo of "fg". Two steps remain to be counted, although "e" appears in both.
  for (const Act& act : {Type(3, u"d", 0), Type(4, u"e", 1), Paste(5, u"fg", 2), Undo, BackSpace(5, 3)})
    ASSERT_NO_FATAL_FAILURE(area.Do(act));
  EXPECT_EQ(area.history.Bytes(),
            EditHistory::StepBytes(Edit{3, u"", u"de"}) + EditHistory::StepBytes(Edit{4, u"e", u""}));
}

}  // namespace
