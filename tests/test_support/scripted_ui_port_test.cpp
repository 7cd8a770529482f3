// The scripted UiPort answers in order per kind, records what a user would have seen, and fails a test
// that asks an unscripted question or leaves answers unused.
#include "test_support/scripted_ui_port.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace brelin::test {
namespace {

// The tests queue answers on a ScriptedUiPort, put questions to it directly or through the free
// helper functions, and compare what it recorded. Answers wait in a queue for each kind and must
// be scripted before the question comes, while the calls of different kinds share one list in the
// order they were made. Where the port itself must fail a test, it lives inside an
// EXPECT_NONFATAL_FAILURE block, so that the failure is caught as the expected one.
// RecordingScreenPort gets the same treatment for screen calls at the end.
TEST(ScriptedUiPort, AnswersEachKindInOrderAndRecordsEveryCall) {
  ScriptedUiPort ui;
  ui.answer_yes_no(true);
  ui.answer_yes_no(false);
  ui.answer_yes_no_cancel(YesNoCancel::No);
  ui.answer_text("https://example.org");
  ui.answer_file(std::nullopt);

  show_error_message(ui, "Could not open deck", "bad");
  EXPECT_TRUE(confirm_create_missing_deck(ui, Language::English, "/d/new.brelin-deck"));
  EXPECT_FALSE(ask_yes_no(ui, Question::OpenAnotherDeck, "Q", "second?"));
  EXPECT_EQ(ui.ask_yes_no_cancel({"Sync Upload Conflict", "?"}), YesNoCancel::No);
  EXPECT_EQ(ui.ask_text({"Log In", "Instance:"}), "https://example.org");
  EXPECT_EQ(choose_bundle_to_restore(ui, Language::English, "/b"), std::nullopt);
  show_about_box(ui, Language::English);

  // The two messages need no scripted answer, yet they are recorded in their place among the
  // questions. The file chooser row passes nullopt for the message style to reach the field behind
  // it, which holds the whole chooser request.
  const std::vector<UiCall> expected = {
      {UiCallKind::Message, "Could not open deck", "bad", MessageStyle::Error},
      {UiCallKind::YesNo, "Create Deck",
       "The selected deck file does not exist.\n\nCreate an empty deck there?\n\n/d/new.brelin-deck"},
      {UiCallKind::YesNo, "Q", "second?"},
      {UiCallKind::YesNoCancel, "Sync Upload Conflict", "?"},
      {UiCallKind::TextEntry, "Log In", "Instance:"},
      {UiCallKind::FileChooser, "Restore full deck", "", std::nullopt,
       bundle_to_restore_chooser(Language::English, "/b")},
      {UiCallKind::Message, "About Brelin", about_box(Language::English).text, MessageStyle::Information},
  };
  EXPECT_EQ(ui.calls(), expected);
}

// EXPECT_NONFATAL_FAILURE accepts exactly one failure, so the inner check counts too: if the port
// answered true here, a second failure would break the test.
TEST(ScriptedUiPort, UnscriptedQuestionFailsAndAnswersAsCancelled) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUiPort ui;
        EXPECT_FALSE(ui.ask_yes_no({"Delete", "Delete it?"}));
      },
      "no scripted answer for the Yes/No question \"Delete\"");
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUiPort ui;
        EXPECT_EQ(choose_deck_file_to_open(ui, Language::English, "/d", ""), std::nullopt);
      },
      "no scripted answer for the file chooser \"Open a deck file\"");
}

// The failure is raised when the port goes out of scope, so the port has to be declared inside the
// block; outside it the failure would hit this test itself.
TEST(ScriptedUiPort, UnusedAnswersFailTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUiPort ui;
        ui.answer_file("/d/a.brelin-deck");
      },
      "1 scripted answer(s) for a file chooser were never asked for");
}

TEST(ScriptedUiPort, CardEditorRefusesResultsTheDialogCannotReturn) {
  ScriptedUiPort ui;
  ui.answer_card_editor(CardEditorResult{"p", "r", true});
  // Passing no card means a new card, which is why a result whose last field is true is accepted
  // here.
  EXPECT_EQ(ui.show_card_editor({Language::English, std::nullopt}), (CardEditorResult{"p", "r", true}));
  EXPECT_EQ(ui.calls().back(), (UiCall{UiCallKind::CardEditor, "Card Editor", ""}));

  // A prompt of one space counts as blank.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUiPort blank;
        blank.answer_card_editor(CardEditorResult{" ", "r", false});
        (void)blank.show_card_editor({Language::English, std::nullopt});
      },
      "never returns a side it refuses");
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUiPort reserved;
        reserved.answer_card_editor(CardEditorResult{"p", "a\n---\nb", false});
        (void)reserved.show_card_editor({Language::English, std::nullopt});
      },
      "never returns a side it refuses");
  // The same result that passed above is refused once an existing card is being edited.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUiPort edited;
        edited.answer_card_editor(CardEditorResult{"p", "r", true});
        (void)edited.show_card_editor({Language::English, Datum{1, "old", "r", false}});
      },
      "only for a new card");
}

TEST(ScriptedUiPort, CardBatchAddsThroughTheCallbackLikeTheDialog) {
  std::vector<Datum> added;
  int failures_left = 1;
  const AddCardToDeck add = [&](Datum card) -> Result<std::uint64_t, std::string> {
    // The counter is only touched for the prompt "fails": the first try sees 1 and fails, and a
    // retry would see 0 and succeed, which would show up as a third added card.
    if (card.prompt == "fails" && failures_left-- > 0) return fail(std::string("disk full"));
    added.push_back(std::move(card));
    // The size is read after the push, so the two successful adds report 11 and 12 cards.
    return 10 + added.size();
  };
  ScriptedUiPort ui;
  // "a" is added, the blank prompt never reaches the callback, "fails" gets the error, and "b" is
  // still added after it.
  ui.answer_card_batch({{"a", "1"}, {" ", "2"}, {"fails", "3"}, {"b", "4"}});
  EXPECT_TRUE(ui.show_card_batch({Language::English, add}).card_added);

  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[1].prompt, "b");
  // Four rows give three statuses, because the failed add is reported as a message call instead.
  EXPECT_EQ(ui.shown_statuses(),
            (std::vector<std::string>{"Card added. 11 cards in deck.", "Prompt required.",
                                      "Card added. 12 cards in deck."}));
  ASSERT_EQ(ui.calls().size(), 2u);
  EXPECT_EQ(ui.calls()[0], (UiCall{UiCallKind::CardBatch, "Add Card Batch", "Ready to add cards."}));
  EXPECT_EQ(ui.calls()[1],
            (UiCall{UiCallKind::Message, "Could not add card", "disk full", MessageStyle::Error}));

  // An empty batch is still a scripted answer, and card_added speaks for this showing alone, not
  // for the earlier one on the same port.
  ui.answer_card_batch({});
  EXPECT_FALSE(ui.show_card_batch({Language::English, add}).card_added);
}

TEST(ScriptedUiPort, SessionSummaryRecordsTheShownTextAndPressesSaveReport) {
  int saves = 0;
  SessionSummaryInput input;
  input.warning = "warning";
  input.save_report = [&](std::string_view shown) {
    ++saves;
    // Seven characters are the length of "warning", so the status proves that the callback
    // received the text beginning with it.
    return "Saved " + std::to_string(saves) + " " + std::string(shown.substr(0, 7));
  };
  ScriptedUiPort ui;
  // The 2 is how often the save button is pressed, and the true is what show_session_summary
  // returns.
  ui.answer_session_summary({2, true});
  EXPECT_TRUE(ui.show_session_summary(input));
  EXPECT_EQ(ui.calls().back().title, "Study Session Summary");
  EXPECT_EQ(ui.calls().back().text, session_summary_dialog_text(input));
  EXPECT_EQ(ui.shown_statuses(), (std::vector<std::string>{"Saved 1 warning", "Saved 2 warning"}));
}

TEST(RecordingScreenPort, RecordsCallsAndAnswersTheSetFocus) {
  RecordingScreenPort screen;
  screen.focused = ReadyFocus::TextFilter;
  EXPECT_EQ(screen.focused_ready_control(), ReadyFocus::TextFilter);
  screen.draw_ready_screen_and_focus(ReadyScreenModel{}, ReadyFocus::TextFilter);
  ASSERT_NE(screen.drawn(), nullptr);
  screen.set_status_bar_text("Quiz: 1 of 4 answered.");
  // Asking for the focus is recorded as a call as well.
  EXPECT_EQ(screen.calls(),
            (std::vector<ScreenCall>{
                {ScreenCallKind::FocusedControl},
                {ScreenCallKind::RefreshAndFocus, ReadyFocus::TextFilter},
                {ScreenCallKind::SetStatusBarText, ReadyFocus::Keep, "Quiz: 1 of 4 answered."},
            }));
}

}  // namespace
}  // namespace brelin::test
