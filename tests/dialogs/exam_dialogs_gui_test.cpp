// The exam and quiz windows under a real X server, driven from inside their modal loops; the exam timer
// with a clock the test moves by hand.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "dialogs/exam_dialogs.h"
#include "dialogs/dialog_fixtures.h"
#include "dialogs/modal_driver.h"
#include "settings/messages.h"
#include "settings/study_summaries.h"

namespace brelin::test {
namespace {

using namespace std::chrono_literals;

// The wx-free Enter rule names wx's own key codes.
static_assert(kKeyReturn == WXK_RETURN && kKeyNumpadEnter == WXK_NUMPAD_ENTER);

// ChangeValue sends no text event, unlike SetValue, so a handler that listens for typing does not
// run. The text is taken as UTF-8.
void type(wxWindow& dialog, const char* name, const char* text) {
  child<wxTextCtrl>(dialog, name).ChangeValue(wxString::FromUTF8(text));
}

// The answer box is named after the question's heading; it is found by its XRC id.
wxTextCtrl& answer_box(wxWindow& dialog) { return child_by_xrc_id<wxTextCtrl>(dialog, "text_exam_answer"); }

// Sends Return both as key code and as character to the named control. The result is passed on
// because the tests check whether the key was taken.
bool press_enter(wxWindow& dialog, const char* name) {
  return press_key(child<wxWindow>(dialog, name), WXK_RETURN, WXK_RETURN);
}

// The three ways out that are not the affirmative button.
enum class Leave { Cancel, Escape, CloseBox };
// The cancelling button has a different name in each window, so the caller passes it; the other
// two ways ignore it. Close() sends the close event that the window's close box would send.
void leave(wxDialog& dialog, Leave how, const char* cancel_button) {
  if (how == Leave::Cancel) return click(dialog, cancel_button);
  if (how == Leave::Escape) return press_escape(dialog);
  dialog.Close();
}
constexpr Leave kLeaves[] = {Leave::Cancel, Leave::Escape, Leave::CloseBox};

using ExamDialogTest = DialogTest;

// One run covers a refused start and then an accepted one in the same window, so it also shows
// that a refusal leaves the dialog usable.
TEST_F(ExamDialogTest, ExamSetupShowsItsTextsAndReturnsTheSetupAfterStart) {
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Start Exam");
    // The hint is wrapped to the dialog's width.
    std::string hint = shown_text(dialog, "label_exam_setup_status");
    // Wrapping puts line breaks where the font and width demand them. Turning them back into
    // spaces keeps the comparison independent of both.
    std::replace(hint.begin(), hint.end(), '\n', ' ');
    EXPECT_EQ(hint,
              "Choose how much of the active deck to examine. 57 cards are available. Suspended and deferred "
              "cards are excluded.");
    // The preset is the number of available cards up to a limit of 20, so 57 cards give "20".
    EXPECT_EQ(shown_text(dialog, "text_exam_size_value"), "20");
    EXPECT_EQ(shown_text(dialog, "button_exam_setup_start"), "Start Exam");
    EXPECT_TRUE(child<wxChoice>(dialog, "choice_exam_study_direction").IsShown());
    EXPECT_EQ(child<wxChoice>(dialog, "choice_exam_study_direction").GetSelection(), 2);
    // The minutes box stays disabled until the timed box is ticked, which the test does further
    // down.
    EXPECT_FALSE(child<wxTextCtrl>(dialog, "text_exam_time_limit").IsEnabled());
    // A refused value keeps the dialog open with the user's values.
    type(dialog, "text_exam_size_value", "0");
    click(dialog, "button_exam_setup_start");
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(shown_text(dialog, "label_exam_setup_status"), "Enter a whole number greater than zero.");
    EXPECT_EQ(shown_text(dialog, "text_exam_size_value"), "0");
    // The spaces and the single plus sign are accepted; the setup returned below holds the plain
    // number 7.
    type(dialog, "text_exam_size_value", " +7 ");
    child<wxCheckBox>(dialog, "checkbox_exam_exact").SetValue(true);
    child<wxChoice>(dialog, "choice_exam_study_direction").SetSelection(1);
    auto& timed = child<wxCheckBox>(dialog, "checkbox_exam_timed");
    timed.SetValue(true);
    // SetValue changes the box without sending an event, so the handler that enables the minutes
    // box would not run. The test builds the event itself, and the 1 set on it stands for
    // "checked".
    wxCommandEvent toggled(wxEVT_CHECKBOX, timed.GetId());
    toggled.SetInt(1);
    timed.GetEventHandler()->ProcessEvent(toggled);
    EXPECT_TRUE(child<wxTextCtrl>(dialog, "text_exam_time_limit").IsEnabled());
    type(dialog, "text_exam_time_limit", "3");
    // Enter in the minutes box starts the exam as the Start button does. No click follows, so this
    // key alone has to end the modal loop.
    EXPECT_TRUE(press_enter(dialog, "text_exam_time_limit"));
  });
  EXPECT_EQ(show_exam_setup_dialog(parent_, {Language::English, 57, true}),
            (ExamSetup{ExamSizeMode::Count, 7, 3, true, StudyDirection::ReverseOnly}));
}

// Both setup windows have to give an empty result for each way out, so a caller can tell leaving
// from starting with the preset values.
TEST_F(ExamDialogTest, SetupsReturnNothingForCancelEscapeAndTheCloseBox) {
  for (const Leave how : kLeaves) {
    user_.drive([how](wxDialog& dialog) { leave(dialog, how, "button_exam_setup_cancel"); });
    EXPECT_EQ(show_exam_setup_dialog(parent_, {Language::English, 3, false}), std::nullopt);
    user_.drive([how](wxDialog& dialog) { leave(dialog, how, "button_quiz_setup_cancel"); });
    EXPECT_EQ(show_quiz_setup_dialog(parent_, {Language::English, 3, false}), std::nullopt);
  }
}

// The deck has no reverse items here, so the direction choice is hidden and the result falls back
// to Both.
TEST_F(ExamDialogTest, QuizSetupHidesTheDirectionWithoutReverseItemsAndClearsTheValueOnAModeChange) {
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(utf8(dialog.GetTitle()), "Iniciar cuestionario");
    EXPECT_FALSE(child<wxChoice>(dialog, "choice_quiz_study_direction").IsShown());
    auto& mode = child<wxChoice>(dialog, "choice_quiz_size_mode");
    mode.SetSelection(1);
    // SetSelection does not send a choice event either, so the mode change is announced by hand;
    // without it the value box would keep its preset.
    wxCommandEvent changed(wxEVT_CHOICE, mode.GetId());
    mode.GetEventHandler()->ProcessEvent(changed);
    // A count makes no sense as a percentage, so the change of mode empties the box instead of
    // carrying the number over.
    EXPECT_EQ(shown_text(dialog, "text_quiz_size_value"), "");
    // 101 is the first value above the allowed range and keeps the window open; 100 is the last
    // one inside it and ends the dialog.
    type(dialog, "text_quiz_size_value", "101");
    click(dialog, "button_quiz_setup_start");
    EXPECT_TRUE(dialog.IsModal());
    type(dialog, "text_quiz_size_value", "100");
    click(dialog, "button_quiz_setup_start");
  });
  EXPECT_EQ(show_quiz_setup_dialog(parent_, {Language::Spanish, 4, false}),
            (QuizSetup{100, StudyDirection::Both, ExamSizeMode::Percentage}));
}

// Covers submitting, ending with text in the box and ending with an empty box. Running out of time
// needs a clock and has its own test.
TEST_F(ExamDialogTest, ExamQuestionReturnsTheAnswerByHowTheDialogEnded) {
  using Kind = ExamQuestionOutcome::Kind;
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Exam Mode");
    EXPECT_EQ(shown_text(dialog, "label_exam_question_status"), "Question 2 of 3: perro");
    EXPECT_EQ(shown_text(dialog, "text_exam_prompt"), "perro");
    EXPECT_FALSE(child<wxWindow>(dialog, "button_exam_question_audio").IsShown());
    // The spaces around the word come back in the answer unchanged: the dialog does not trim what
    // was typed.
    answer_box(dialog).ChangeValue(" dog ");
    EXPECT_EQ(utf8(answer_box(dialog).GetName()), "Question 2 of 3: perro");
    // Enter on the number pad submits like the main key, even when the event carries only a key
    // code and no character.
    EXPECT_TRUE(press_key(answer_box(dialog), WXK_NUMPAD_ENTER, 0));
  });
  // Without a timer and a status callback the question has no time limit, so only the user can end
  // it.
  const ExamQuestionInput input{Language::English, kQuestion, 2, 3, nullptr, {}};
  EXPECT_EQ(run_exam_question_dialog(parent_, input, {}),
            (ExamQuestionOutcome{Kind::Answered, ExamAnswer{"card:1", "perro", "dog", " dog "}}));
  for (const Leave how : kLeaves) {
    user_.drive([how](wxDialog& dialog) {
      // Text that was typed but not submitted is kept for each way out, and the kind records that
      // the exam ended too.
      answer_box(dialog).ChangeValue("do");
      leave(dialog, how, "button_exam_end");
    });
    EXPECT_EQ(run_exam_question_dialog(parent_, input, {}).kind, Kind::AnsweredAndEnded);
    // The same ways out with an untouched box: no answer is recorded, not even an empty one.
    user_.drive([how](wxDialog& dialog) { leave(dialog, how, "button_exam_end"); });
    EXPECT_EQ(run_exam_question_dialog(parent_, input, {}),
              (ExamQuestionOutcome{Kind::EndedWithoutAnswer, {}}));
  }
}

// Lets the dialog's timer run until `done` holds (at most two seconds).
template <class Done>
void run_timer_until(Done done) {
  // The limit is real time, not the hand-moved clock. Reaching it is no failure here; the caller's
  // next expectation has to notice that the condition never held.
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    // The true argument makes a nested call return quietly if a yield is already running, where
    // wxWidgets would otherwise complain.
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(5ms);
  }
}

// A one-minute limit puts a tenth at each 6 seconds: 6, 12, 18 and so on. The numbers below all
// follow from where the clock stands between these marks.
TEST_F(ExamDialogTest, TheTimerCountsFromTheExamStartSoundsEachTenthOnceAndEndsTheQuestion) {
  ManualMonotonicClock clock;
  auto timer = start_exam_timer(1, clock);
  // Ticks come every 10 ms of real time, while the exam's time is read from the manual clock. The
  // test can thus jump whole seconds without waiting for them.
  timer->tick_interval = 10ms;
  std::vector<std::string> statuses;
  std::vector<NotificationTone> tones;
  const ExamQuestionInput input{
      Language::English, kQuestion, 1, 1, timer, [&](std::string_view text) { statuses.emplace_back(text); }};
  clock.advance(13s);  // two tenths passed before this question opened: skipped without a tone
  user_.drive([&](wxDialog& dialog) {
    // The first status is already there when the callback starts: 60 - 13 = 47 seconds.
    EXPECT_EQ(statuses.at(0), "Exam time remaining: 47 seconds");
    clock.advance(5s);  // 18 s: the third tenth
    run_timer_until([&] { return !tones.empty(); });
    // Going from 18 s to 38 s passes the marks at 24, 30 and 36 s.
    clock.advance(20s);  // 38 s: three more tenths at once, one tone
    run_timer_until([&] { return tones.size() == 2; });
    // Waits for four more status texts while the clock stands still, so that a tone wrongly
    // repeated at the same mark would have time to appear. The remaining time stays at 60 - 38 =
    // 22 seconds.
    const std::size_t seen = statuses.size();
    run_timer_until([&] { return statuses.size() > seen + 3; });
    EXPECT_EQ(tones.size(), 2u);
    EXPECT_EQ(statuses.back(), "Exam time remaining: 22 seconds");
    answer_box(dialog).ChangeValue("do");
    // The clock now stands at 68 s, past the 60 s limit. Nothing is pressed after this: the timer
    // itself has to close the question and keep the half-typed "do".
    clock.advance(30s);
    run_timer_until([&] { return !dialog.IsModal(); });
  });
  EXPECT_EQ(
      run_exam_question_dialog(parent_, input, [&](NotificationTone tone) { tones.push_back(tone); }),
      (ExamQuestionOutcome{ExamQuestionOutcome::Kind::TimedOut, ExamAnswer{"card:1", "perro", "dog", "do"}}));
  EXPECT_EQ(tones, (std::vector{NotificationTone::ExamProgress, NotificationTone::ExamProgress,
                                NotificationTone::ExamTimeout}));
  // The last mark passed before the time-out was 36 s, or 60 percent, so 70 is next. The time-out
  // itself does not move it on.
  EXPECT_EQ(timer->state.next_progress_percent, 70);
  // No time is left at 68 s, yet the text never counts down to zero: it stops at "1 second".
  EXPECT_EQ(statuses.back(), "Exam time remaining: 1 second");
}

// The grading, inexact review and quiz review pages share one window and one result: true for the
// right button, false for the left one and for leaving in another way.
TEST_F(ExamDialogTest, AnswerPagesReturnTheirRightButtonOnly) {
  const ExamAnswer answer{"card:1", "perro", "dog", "Dog"};
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Grade Exam Answer");
    EXPECT_EQ(shown_text(dialog, "label_exam_grade_status"), "Count this answer as correct?");
    EXPECT_EQ(shown_text(dialog, "text_exam_grade_answer"), "Dog");
    EXPECT_EQ(shown_text(dialog, "text_exam_grade_expected"), "dog");
    // The shortcut is sent to the prompt text, not to a button, so it has to work while a text box
    // has the focus. It ends the dialog without a click.
    EXPECT_TRUE(press_key(child<wxWindow>(dialog, "text_exam_grade_prompt"), 'Y', 'y', true));
  });
  EXPECT_TRUE(show_answer_page_dialog(parent_, exam_grade_page(Language::English, answer)));
  for (const Leave how : kLeaves) {
    user_.drive([how](wxDialog& dialog) { leave(dialog, how, "button_exam_grade_no"); });
    EXPECT_FALSE(show_answer_page_dialog(parent_, exam_grade_page(Language::English, answer)));
  }
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Review Inexact Answer");
    // The last argument of the page is false here, so there is no next answer to go to. The right
    // button is hidden, and Ctrl+N, which would press it, is not taken.
    EXPECT_FALSE(child<wxWindow>(dialog, "button_exam_grade_yes").IsShown());
    EXPECT_FALSE(press_key(child<wxWindow>(dialog, "text_exam_grade_prompt"), 'N', 'n', true));
    click(dialog, "button_exam_grade_no");
  });
  EXPECT_FALSE(show_answer_page_dialog(parent_, inexact_review_page(Language::English, answer, false)));

  const QuizQuestion question = quiz_question();
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Review Quiz Answer");
    EXPECT_EQ(shown_text(dialog, "label_exam_grade_status"), "Question 1 of 2: correct.");
    // The answer was right, so a separate field for the expected one would only repeat it and is
    // hidden.
    EXPECT_FALSE(child<wxWindow>(dialog, "text_exam_grade_expected").IsShown());
    click(dialog, "button_exam_grade_yes");
  });
  EXPECT_TRUE(show_answer_page_dialog(parent_, quiz_review_page(Language::English, {question, 1}, 1, 2)));
}

// Submitting without a choice is refused, but ending without one is allowed and gives an outcome
// without an answer.
TEST_F(ExamDialogTest, QuizQuestionTakesDigitsAndWantsAChoiceBeforeSubmit) {
  using Kind = QuizQuestionOutcome::Kind;
  const QuizQuestion question = quiz_question();
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Quiz Mode");
    auto& list = child_by_xrc_id<wxListBox>(dialog, "list_quiz_choices");
    // Labels count from 1 and list positions from 0, so position 1 carries "2.".
    EXPECT_EQ(list.GetString(1), "2. dog");
    EXPECT_EQ(list.GetName(), "Choices");
    click(dialog, "button_quiz_submit");
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(shown_text(dialog, "label_quiz_question_status"), "Choose an answer before submitting.");
    // There are four choices, so 5 is not taken. The digit 3 is taken and selects position 2.
    EXPECT_FALSE(press_key(list, '5', '5'));
    EXPECT_TRUE(press_key(list, '3', '3'));
    EXPECT_EQ(list.GetSelection(), 2);
    // A digit only selects; the window stays open until Submit.
    click(dialog, "button_quiz_submit");
  });
  // Choice 2 is "cow", a wrong answer, and the kind is still Answered: the outcome tells how the
  // dialog ended, not whether the choice was right.
  EXPECT_EQ(run_quiz_question_dialog(parent_, {Language::English, question, 1, 4}),
            (QuizQuestionOutcome{Kind::Answered, QuizAnswer{question, 2}}));
  for (const Leave how : kLeaves) {
    user_.drive([how](wxDialog& dialog) {
      child_by_xrc_id<wxListBox>(dialog, "list_quiz_choices").SetSelection(0);
      leave(dialog, how, "button_quiz_end");
    });
    EXPECT_EQ(run_quiz_question_dialog(parent_, {Language::English, question, 1, 4}),
              (QuizQuestionOutcome{Kind::AnsweredAndEnded, QuizAnswer{question, 0}}));
    // Nothing is selected in a newly opened window. If the first row were preselected, this would
    // come back as an answer.
    user_.drive([how](wxDialog& dialog) { leave(dialog, how, "button_quiz_end"); });
    EXPECT_EQ(run_quiz_question_dialog(parent_, {Language::English, question, 1, 4}).kind,
              Kind::EndedWithoutAnswer);
  }
}

TEST_F(ExamDialogTest, NoticesAndTheSummaryShowTheirTexts) {
  std::vector<NotificationTone> tones;
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Exam Finished");
    EXPECT_EQ(shown_text(dialog, "text_exam_timeout_message"),
              "Exam is finished.\n\n2 answers have been submitted.");
    // Space, held from the typed answer, leaves the notice open; Enter goes on.
    auto& message = child<wxWindow>(dialog, "text_exam_timeout_message");
    // Space counts as taken, so it goes no further and presses no button, but the notice stays
    // open.
    EXPECT_TRUE(press_key(message, ' ', ' '));
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_TRUE(press_enter(dialog, "text_exam_timeout_message"));
    EXPECT_FALSE(dialog.IsModal());
  });
  show_exam_notice_dialog(parent_, exam_finished_notice(Language::English, 2),
                          [&](NotificationTone tone) { tones.push_back(tone); });
  // Exactly one tone: it belongs to showing the notice, and the keys pressed in it add none.
  EXPECT_EQ(tones, std::vector{NotificationTone::ExamFinished});

  // The save callback raises this count and puts it into its text, so the first save must show
  // "saved 1" in the status label.
  int saves = 0;
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Quiz Summary");
    EXPECT_EQ(shown_text(dialog, "text_exam_summary"), "Quiz summary\n\ntext");
    EXPECT_EQ(shown_text(dialog, "button_exam_summary_save_report"), "Save &Report");
    // The focus is put on the save button first; finding it on OK afterwards then proves that the
    // save moved it.
    child<wxButton>(dialog, "button_exam_summary_save_report").SetFocus();
    click(dialog, "button_exam_summary_save_report");
    EXPECT_EQ(shown_text(dialog, "label_exam_summary_status"), "saved 1");
    // Enter presses the focused button: after a save it closes the summary rather than saving again.
    auto& ok = child<wxButton>(dialog, "button_exam_summary_ok");
    EXPECT_EQ(wxWindow::FindFocus(), &ok);
    // Both the focus and the default item are checked, since Enter can reach a button through
    // either of them.
    EXPECT_EQ(dialog.GetDefaultItem(), &ok);
    click(dialog, "button_exam_summary_ok");
  });
  show_exam_summary_dialog(parent_, quiz_summary_dialog(Language::English, "Quiz summary\n\ntext",
                                                        [&] { return "saved " + std::to_string(++saves); }));
  // The OK button was tried above, which leaves these two ways out. The empty callback also shows
  // that a summary opens and closes without one to save a report.
  for (const Leave how : {Leave::Escape, Leave::CloseBox}) {
    user_.drive([how](wxDialog& dialog) { leave(dialog, how, "button_exam_summary_ok"); });
    show_exam_summary_dialog(parent_, exam_summary_dialog(Language::Spanish, "x", {}));
  }
  EXPECT_EQ(saves, 1);
}

// Enter typed on the X server's keyboard while the dialog has the keyboard focus: GTK gives it to the focused
// control and, when that control leaves it, to the default button. The dialog's return, or wxID_NONE when
// Enter left it open.
int end_of_real_enter(wxDialog& dialog) {
  // Without a window manager nobody else gives the dialog the keyboard.
  gdk_window_focus(gtk_widget_get_window(dialog.GetHandle()), GDK_CURRENT_TIME);
  // Up to 20 rounds of 5 ms give the focus change time to come back from the X server. A key sent
  // earlier could go to no window or to another one.
  for (int round = 0; round < 20; ++round) {
    wxYield();
    std::this_thread::sleep_for(5ms);
  }
  wxUIActionSimulator keyboard;
  // This key travels through the X server and GTK like one from a real keyboard, so the toolkit's
  // own handling of default buttons is tested too.
  keyboard.Char(WXK_RETURN);
  // Waits about half a second at most and stops as soon as the dialog has ended.
  for (int round = 0; round < 100 && dialog.IsModal(); ++round) {
    wxYield();
    std::this_thread::sleep_for(5ms);
  }
  if (!dialog.IsModal()) return dialog.GetReturnCode();
  // The modal loop has to be ended even when Enter failed, or the show call would never return.
  // wxID_NONE then tells this case from a real cancel.
  dialog.EndModal(wxID_CANCEL);
  return wxID_NONE;
}

TEST_F(ExamDialogTest, EnterPressesEachPagesDefaultButtonWhereverTheFocusIs) {
  const ExamAnswer answer{"card:1", "perro", "dog", "Dog"};
  const QuizAnswer quiz_answer{quiz_question(), 1};
  struct Case {
    const char* name;
    // Hides the differing show functions and page types behind one signature, so the loop below
    // can treat the windows alike.
    std::function<void(wxWindow*)> show;
    // The return code the dialog must end with, which shows which button Enter pressed.
    int expected;
  };
  // The last inexact answer is the only row that expects wxID_CANCEL: with no next page its right
  // button is hidden, so Enter has to press the one that remains.
  const std::vector<Case> cases{
      {"exam finished",
       [](wxWindow* parent) {
         show_exam_notice_dialog(parent, exam_finished_notice(Language::English, 2), {});
       },
       wxID_OK},
      {"time is out",
       [](wxWindow* parent) {
         show_exam_notice_dialog(parent, exam_time_out_notice(Language::Spanish, 1), {});
       },
       wxID_OK},
      {"grading",
       [&](wxWindow* parent) { show_answer_page_dialog(parent, exam_grade_page(Language::English, answer)); },
       wxID_YES},
      {"inexact with a next page",
       [&](wxWindow* parent) {
         show_answer_page_dialog(parent, inexact_review_page(Language::English, answer, true));
       },
       wxID_OK},
      {"last inexact",
       [&](wxWindow* parent) {
         show_answer_page_dialog(parent, inexact_review_page(Language::English, answer, false));
       },
       wxID_CANCEL},
      {"quiz review",
       [&](wxWindow* parent) {
         show_answer_page_dialog(parent, quiz_review_page(Language::English, quiz_answer, 1, 2));
       },
       wxID_OK},
      {"summary",
       [](wxWindow* parent) {
         show_exam_summary_dialog(parent, exam_summary_dialog(Language::English, "text", {}));
       },
       wxID_OK},
  };
  for (const Case& row : cases) {
    // Starts at a value that no row expects, so a callback that never ran fails the comparison
    // too.
    int result = wxID_NONE;
    user_.drive([&](wxDialog& dialog) {
      // If a button had the focus, Enter would press it directly and the default button would not
      // be tested.
      EXPECT_NE(wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl), nullptr)
          << row.name << ": the text has the focus";
      result = end_of_real_enter(dialog);
    });
    // Returns only after the callback has ended the dialog, so the result is set by the next line.
    row.show(parent_);
    EXPECT_EQ(result, row.expected) << row.name;
  }
}

// A request for a file that is not there: playing it fails at once, and the window says so in its status
// label, which shows that the key or the selection reached the player.
AudioRequest missing_audio(const char* name) {
  return AudioRequest{std::filesystem::path("/nonexistent-brelin-audio") / name, 1, CardSide::Prompt,
                      CardSide::Prompt, false};
}

// No sound is needed: the error text in the status label is the sign that playback was tried. Its
// absence at the start shows that the manual policy plays nothing by itself.
TEST_F(ExamDialogTest, CtrlPAndTheAudioButtonPlayTheQuestionsPrompt) {
  const AudioRequest prompt = missing_audio("1.prompt.opus");
  ExamQuestionInput input{Language::English, kQuestion, 1, 1, nullptr, {}};
  input.audio = exam_question_audio_plan(ReviewAudioPolicy::Manual, prompt);
  user_.drive([&](wxDialog& dialog) {
    EXPECT_EQ(shown_text(dialog, "label_exam_prompt_heading"), "Prompt; has audio");
    EXPECT_TRUE(child<wxWindow>(dialog, "button_exam_question_audio").IsShown());
    EXPECT_EQ(shown_text(dialog, "label_exam_question_status"), "Question 1 of 1: perro");  // Manual: silent
    // 16 is the control character for P, the 16th letter.
    EXPECT_TRUE(press_key(answer_box(dialog), 16, 0, true));  // Ctrl+P as a control character
    EXPECT_EQ(shown_text(dialog, "label_exam_question_status"),
              "Could not play audio file: " + prompt.path.string());
    // The shortcut must not leave a character in the answer box, although that box had the focus.
    EXPECT_EQ(answer_box(dialog).GetValue(), "");
    // Submitting an empty box is an answer as well; only ending with an empty box gives none.
    click(dialog, "button_exam_submit");
  });
  EXPECT_EQ(run_exam_question_dialog(parent_, input, {}).kind, ExamQuestionOutcome::Kind::Answered);

  // Automatic plays it as the question opens.
  input.audio = exam_question_audio_plan(ReviewAudioPolicy::Automatic, prompt);
  user_.drive([&](wxDialog& dialog) {
    // The message is there before any key is pressed, so it comes from opening the question.
    EXPECT_EQ(shown_text(dialog, "label_exam_question_status"),
              "Could not play audio file: " + prompt.path.string());
    click(dialog, "button_exam_end");
  });
  run_exam_question_dialog(parent_, input, {});
}

TEST_F(ExamDialogTest, AnswerPagesToggleTheCardsAudioWithCtrlP) {
  const ExamAnswer answer{"card:1", "perro", "dog", "Dog"};
  const AudioRequest response = missing_audio("1.response.opus");
  AnswerPage page = exam_grade_page(Language::English, answer);
  // With the policy off nothing plays when the page opens, but the response stays in the plan for
  // Ctrl+P.
  page.audio = exam_answer_audio_plan(ExamPostAnswerAudioPolicy::Off, std::nullopt, response);
  user_.drive([&](wxDialog& dialog) {
    EXPECT_EQ(shown_text(dialog, "label_exam_grade_status"), "Count this answer as correct?");
    // Sent to a button this time, so the shortcut does not depend on a text box having the focus.
    EXPECT_TRUE(press_key(child<wxWindow>(dialog, "button_exam_grade_no"), 'P', 'p', true));
    EXPECT_EQ(shown_text(dialog, "label_exam_grade_status"),
              "Could not play audio file: " + response.path.string());
    EXPECT_TRUE(dialog.IsModal());
    click(dialog, "button_exam_grade_no");
  });
  EXPECT_FALSE(show_answer_page_dialog(parent_, page));

  // A quiz review page without audio still takes the key, and stays as it was.
  const QuizQuestion question = quiz_question();
  user_.drive([](wxDialog& dialog) {
    // The key is taken but there is nothing to play, so the status keeps its verdict instead of
    // showing an error.
    EXPECT_TRUE(press_key(child<wxWindow>(dialog, "text_exam_grade_prompt"), 'P', 'p', true));
    EXPECT_EQ(shown_text(dialog, "label_exam_grade_status"), "Question 1 of 1: incorrect.");
    click(dialog, "button_exam_grade_no");
  });
  EXPECT_FALSE(show_answer_page_dialog(parent_, quiz_review_page(Language::English, {question, 0}, 1, 1)));
}

TEST_F(ExamDialogTest, AQuizChoiceChosenByDigitPlaysItsAudio) {
  const QuizQuestion question = quiz_question();
  const AudioRequest third = missing_audio("3.response.opus");
  QuizQuestionInput input{Language::English, question, 1, 4};
  // The list follows the order of the choices: only position 2, reached with the digit 3, has a
  // file.
  input.audio = quiz_question_audio_plan(QuizAudioPolicy::Choices, std::nullopt,
                                         {std::nullopt, std::nullopt, third, std::nullopt});
  user_.drive([&](wxDialog& dialog) {
    auto& list = child_by_xrc_id<wxListBox>(dialog, "list_quiz_choices");
    EXPECT_TRUE(press_key(list, '1', '1'));  // a choice without a file: silence, no message
    EXPECT_EQ(shown_text(dialog, "label_quiz_question_status"), "Question 1 of 4: perro");
    EXPECT_TRUE(press_key(list, '3', '3'));
    EXPECT_EQ(shown_text(dialog, "label_quiz_question_status"),
              "Could not play audio file: " + third.path.string());
    // The failed playback does not undo the selection: the outcome still carries choice 2.
    click(dialog, "button_quiz_submit");
  });
  EXPECT_EQ(run_quiz_question_dialog(parent_, input),
            (QuizQuestionOutcome{QuizQuestionOutcome::Kind::Answered, QuizAnswer{question, 2}}));
}

// The dialog's client area as a PNG file, once it has been painted.
void save_dialog(wxDialog& dialog, const std::filesystem::path& path) {
  // About 300 ms of event handling lets the window appear and paint; the copy below takes whatever
  // is on it at that time.
  for (int round = 0; round < 30; ++round) {
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(10ms);
  }
  const wxSize size = dialog.GetClientSize();
  wxBitmap bitmap(size);
  wxMemoryDC memory(bitmap);
  wxClientDC screen(&dialog);
  memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
  // The bitmap must be released from the memory device context before it is saved, because
  // wxWidgets does not allow its use elsewhere while it is selected there.
  memory.SelectObject(wxNullBitmap);
  EXPECT_TRUE(bitmap.SaveFile(path.string(), wxBITMAP_TYPE_PNG)) << path;
}

// The setup, question, grading or review, and summary dialogs of both, in English and Spanish, for the
// documentation. Runs only when BRELIN_SCREENSHOT_DIR names the folder for the PNG files.
TEST_F(ExamDialogTest, Screenshots) {
  const char* folder = std::getenv("BRELIN_SCREENSHOT_DIR");
  if (folder == nullptr) GTEST_SKIP() << "BRELIN_SCREENSHOT_DIR is not set";
  // Registers the PNG handler, without which the bitmaps could not be saved.
  wxInitAllImageHandlers();
  // Prepares the picture for the next dialog shown, so each call has to stand directly before its
  // show call. The path is captured by value because the callback runs after this function has
  // returned.
  auto shoot = [&](std::string name) {
    user_.drive([path = std::filesystem::path(folder) / (name + ".png")](wxDialog& dialog) {
      save_dialog(dialog, path);
      dialog.EndModal(wxID_CANCEL);
    });
  };
  const QuizQuestion question = quiz_question();
  const ExamAnswer answer{"card:1", "perro", "dog", "the dog"};
  // Two languages with eight windows each give 16 files, told apart by the suffix.
  for (const auto& [language, suffix] :
       {std::pair{Language::English, "-en"}, std::pair{Language::Spanish, "-es"}}) {
    const std::string end = suffix;
    shoot("exam-setup" + end);
    show_exam_setup_dialog(parent_, {language, 12, true});
    shoot("exam-question" + end);
    run_exam_question_dialog(parent_, {language, kQuestion, 2, 5, nullptr, {}}, {});
    shoot("exam-grade" + end);
    show_answer_page_dialog(parent_, exam_grade_page(language, answer));
    ExamSummary exam;
    // The figures agree with each other, as the pictures show them together: 3 exact and 1
    // accepted make 4 correct of 5, which is 80 percent, and 1 is incorrect.
    exam.total_questions = 5;
    exam.submitted_answers = 5;
    exam.exact_matches = 3;
    exam.accepted_non_exact = 1;
    exam.correct_answers = 4;
    exam.correct_percentage = 80;
    exam.incorrect_answers = 1;
    exam.elapsed_seconds = 95;
    shoot("exam-summary" + end);
    show_exam_summary_dialog(parent_,
                             exam_summary_dialog(language, message_exam_summary(language, exam), {}));
    shoot("quiz-setup" + end);
    show_quiz_setup_dialog(parent_, {language, 12, false});
    shoot("quiz-question" + end);
    run_quiz_question_dialog(parent_, {language, question, 1, 4});
    shoot("quiz-review" + end);
    // Choice 2 is wrong, so the picture also shows the field with the expected answer.
    show_answer_page_dialog(parent_, quiz_review_page(language, {question, 2}, 1, 4));
    QuizSummary quiz;
    // 3 correct of 4 give 75 percent and leave 1 incorrect.
    quiz.total_questions = 4;
    quiz.submitted_answers = 4;
    quiz.correct_answers = 3;
    quiz.correct_percentage = 75;
    quiz.incorrect_answers = 1;
    quiz.elapsed_seconds = 40;
    shoot("quiz-summary" + end);
    show_exam_summary_dialog(parent_,
                             quiz_summary_dialog(language, message_quiz_summary(language, quiz), {}));
  }
}

}  // namespace
}  // namespace brelin::test
