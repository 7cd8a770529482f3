/*
 * Plays the user's part for flow tests by answering window calls from queues that a test fills
 * beforehand. A method that needs an answer first writes the call to calls_ through record(), then
 * take_answer() pops the front of that kind's queue, using calls_.back() to describe the call if
 * the queue is empty, so recording has to come first. The richer dialogs then run the scripted
 * actions through shared rule functions and callbacks, which can add status lines to statuses_ or
 * raise further recorded calls after their own. The destructor closes the loop by checking that
 * the answer queues were used up.
 */
#include "test_support/scripted_ui_port.h"

#include <gtest/gtest.h>

#include <variant>

#include "engine/deck_format.h"
#include "settings/translations.h"

namespace brelin::test {
namespace {

// The names only word the failure messages. The switch has no default label, so a compiler that
// checks enum switches can point out an enumerator without a case.
const char* kind_name(UiCallKind kind) {
  switch (kind) {
    case UiCallKind::Message:
      return "message box";
    case UiCallKind::YesNo:
      return "Yes/No question";
    case UiCallKind::YesNoCancel:
      return "Yes/No/Cancel question";
    case UiCallKind::TextEntry:
      return "text entry";
    case UiCallKind::FileChooser:
      return "file chooser";
    case UiCallKind::TextReport:
      return "text report";
    case UiCallKind::SessionSummary:
      return "session summary";
    case UiCallKind::CardEditor:
      return "card editor";
    case UiCallKind::CardBatch:
      return "card batch";
    case UiCallKind::DuplicatePrompt:
      return "duplicate prompt";
    case UiCallKind::Options:
      return "options dialog";
    case UiCallKind::DeckPropertiesEditor:
      return "deck properties editor";
    case UiCallKind::LearningDashboard:
      return "learning dashboard";
    case UiCallKind::ExamSetup:
      return "exam setup";
    case UiCallKind::QuizSetup:
      return "quiz setup";
    case UiCallKind::ExamQuestion:
      return "exam question";
    case UiCallKind::QuizQuestion:
      return "quiz question";
    case UiCallKind::AnswerPage:
      return "answer page";
    case UiCallKind::ExamNotice:
      return "exam notice";
    case UiCallKind::ExamSummary:
      return "exam or quiz summary";
    case UiCallKind::RemoteDecks:
      return "remote decks dialog";
    case UiCallKind::Wait:
      return "wait";
    case UiCallKind::Browser:
      return "browser";
    case UiCallKind::Clipboard:
      return "clipboard";
  }
  // Reached only for a value outside the listed enumerators; it keeps the function from ending
  // without a return.
  return "window";
}

// The next scripted answer for `call`, or `cancelled` (and a test failure) when none is queued.
template <class T>
T take_answer(std::deque<T>& answers, const UiCall& call, T cancelled) {
  // ADD_FAILURE is non-fatal and does not leave the function, so the flow under test runs on with
  // `cancelled` instead of reading the front of an empty deque, which would be undefined.
  if (answers.empty()) {
    ADD_FAILURE() << "no scripted answer for the " << kind_name(call.kind) << " \"" << call.title
                  << "\": " << call.text;
    return cancelled;
  }
  // The answer is moved out before the pop, because pop_front destroys the element that front()
  // refers to.
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

// Works for a queue of any answer type. EXPECT_TRUE does not stop at a failure, so one run reports
// each queue that still holds answers, with its count.
template <class T>
void expect_used(const std::deque<T>& answers, UiCallKind kind) {
  EXPECT_TRUE(answers.empty()) << answers.size() << " scripted answer(s) for a " << kind_name(kind)
                               << " were never asked for";
}

// Presses Start with each attempt's fields until one gives a setup; the refusals' texts go to `statuses`.
template <class Setup, class Fields, class Read>
std::optional<Setup> press_start(const std::vector<Fields>& attempts, std::vector<std::string>& statuses,
                                 Read read) {
  // Attempts are read in order and the first accepted one ends the loop. With three attempts of
  // which the first is refused and the second accepted, one status is added and the third is never
  // read. An empty list gives nullopt, which is how a test scripts Cancel.
  for (const Fields& fields : attempts) {
    auto result = read(fields);
    if (auto* setup = std::get_if<Setup>(&result)) return *setup;
    // The variant did not hold a Setup, so it must hold a SetupRefusal; std::get would throw for
    // any other alternative.
    statuses.push_back(std::get<SetupRefusal>(result).status);
  }
  return std::nullopt;
}

}  // namespace

// Takes the call by value and moves it into calls_. A borrowed cell fails the test but the call is
// still recorded, so callers can rely on calls_.back() being theirs. The check does nothing until
// forbid_borrows_of() has set watched_.
void ScriptedUiPort::record(UiCall call) {
  if (watched_ && watched_->is_borrowed()) {
    ADD_FAILURE() << "the application state is borrowed while the " << kind_name(call.kind) << " \""
                  << call.title << "\" opens";
  }
  calls_.push_back(std::move(call));
}

// Has one line for each answer queue, so a new queue needs a line here or its leftovers go
// unnoticed. Message, TextReport, ExamNotice, Browser and Clipboard have no line because those
// calls take no queued answer.
ScriptedUiPort::~ScriptedUiPort() {
  expect_used(yes_no_, UiCallKind::YesNo);
  expect_used(cancellable_waits_, UiCallKind::Wait);
  expect_used(yes_no_cancel_, UiCallKind::YesNoCancel);
  expect_used(texts_, UiCallKind::TextEntry);
  expect_used(files_, UiCallKind::FileChooser);
  expect_used(summaries_, UiCallKind::SessionSummary);
  expect_used(editors_, UiCallKind::CardEditor);
  expect_used(batches_, UiCallKind::CardBatch);
  expect_used(duplicates_, UiCallKind::DuplicatePrompt);
  expect_used(options_, UiCallKind::Options);
  expect_used(deck_properties_, UiCallKind::DeckPropertiesEditor);
  expect_used(dashboards_, UiCallKind::LearningDashboard);
  expect_used(exam_setups_, UiCallKind::ExamSetup);
  expect_used(quiz_setups_, UiCallKind::QuizSetup);
  expect_used(exam_questions_, UiCallKind::ExamQuestion);
  expect_used(quiz_questions_, UiCallKind::QuizQuestion);
  expect_used(answer_pages_, UiCallKind::AnswerPage);
  expect_used(exam_summaries_, UiCallKind::ExamSummary);
  expect_used(remote_decks_, UiCallKind::RemoteDecks);
}

void ScriptedUiPort::show_message(const MessageBoxRequest& box) {
  record({UiCallKind::Message, box.title, box.text, box.style, std::nullopt});
}

bool ScriptedUiPort::ask_yes_no(const QuestionRequest& question) {
  // UiCall is filled by position, so the two nullopt values stand for style and chooser and let
  // default_no land in the last field.
  record({UiCallKind::YesNo, question.title, question.text, std::nullopt, std::nullopt, question.default_no});
  return take_answer(yes_no_, calls_.back(), false);
}

YesNoCancel ScriptedUiPort::ask_yes_no_cancel(const QuestionRequest& question) {
  record({UiCallKind::YesNoCancel, question.title, question.text, std::nullopt, std::nullopt,
          question.default_no});
  return take_answer(yes_no_cancel_, calls_.back(), YesNoCancel::Cancel);
}

std::optional<std::string> ScriptedUiPort::ask_text(const TextEntryRequest& entry) {
  record({UiCallKind::TextEntry, entry.title, entry.prompt});
  // The template argument is spelled out because std::nullopt alone would deduce a different T
  // from the queue's element type. The result is nullopt both for a scripted cancel and for an
  // empty queue, but only the latter fails the test.
  return take_answer<std::optional<std::string>>(texts_, calls_.back(), std::nullopt);
}

std::optional<std::filesystem::path> ScriptedUiPort::choose_file(const FileChooserRequest& chooser) {
  record({UiCallKind::FileChooser, chooser.title, "", std::nullopt, chooser});
  return take_answer<std::optional<std::filesystem::path>>(files_, calls_.back(), std::nullopt);
}

void ScriptedUiPort::show_text_report(const TextReport& report) {
  record({UiCallKind::TextReport, report.title, report.text});
}

bool ScriptedUiPort::show_session_summary(const SessionSummaryInput& input) {
  // The text is built once, so what calls_ shows and what save_report receives are the same
  // string.
  const std::string shown_text = session_summary_dialog_text(input);
  record({UiCallKind::SessionSummary, session_summary_texts(input.language).title, shown_text});
  // The fallback script has no presses and `continued` true, so an unscripted summary fails the
  // test and then returns true.
  const SessionSummaryScript script = take_answer(summaries_, calls_.back(), SessionSummaryScript{});
  // Two presses call save_report twice and add two statuses; without a callback the presses do
  // nothing.
  for (int press = 0; press < script.save_report_presses; ++press) {
    if (input.save_report) statuses_.push_back(input.save_report(shown_text));
  }
  return script.continued;
}

std::optional<CardEditorResult> ScriptedUiPort::show_card_editor(const CardEditorInput& input) {
  // For a new card there is no input.card, and the recorded text is empty.
  record({UiCallKind::CardEditor, card_editor_texts(input).title, input.card ? input.card->prompt : ""});
  auto result = take_answer<std::optional<CardEditorResult>>(editors_, calls_.back(), std::nullopt);
  // A prompt in use is refused inside the editor: its status shows and the next answer goes on there.
  while (result && !check_card_texts(input.language, result->prompt, result->response)) {
    // The loop condition has already passed the texts on their own, so a problem found here comes
    // from the check that also gets the deck's prompt_in_use.
    auto problem =
        check_card_texts_for_deck(input.language, result->prompt, result->response, input.prompt_in_use);
    if (!problem) break;
    statuses_.push_back(problem->status);
    // Stays in the same editor, so no new call is recorded. If the queue runs dry here,
    // take_answer() fails the test and gives nullopt, which ends the loop as a cancel.
    result = take_answer<std::optional<CardEditorResult>>(editors_, calls_.back(), std::nullopt);
  }
  // The loop also ends when the texts fail the check that needs no deck. Repeating that check
  // tells this case from an accepted result; it fails the test, since the script asked for
  // something the editor would not return.
  if (result && check_card_texts(input.language, result->prompt, result->response)) {
    ADD_FAILURE() << "the card editor never returns a side it refuses; scripted: \"" << result->prompt
                  << "\" / \"" << result->response << "\"";
  }
  // A set input.card means an existing card is being edited. The result is still returned after
  // this failure, as it is after the one above.
  if (result && input.card && result->non_reversible) {
    ADD_FAILURE() << "the card editor returns the non-reversible mark only for a new card";
  }
  return result;
}

CardBatchOutcome ScriptedUiPort::show_card_batch(const CardBatchInput& input) {
  const CardBatchTexts texts = card_batch_texts(input.language);
  record({UiCallKind::CardBatch, texts.title, texts.status});
  const std::vector<BatchEntry> entries = take_answer(batches_, calls_.back(), std::vector<BatchEntry>{});
  // One CardBatch lives through all the entries, so its outcome covers the whole dialog and not
  // just the last add.
  CardBatch batch(input);
  for (const BatchEntry& entry : entries) {
    CardBatchStep step = batch.add(entry.prompt, entry.response);
    if (step.status) statuses_.push_back(*step.status);
    // An error box is recorded directly as a Message, after the batch's own call, and needs no
    // queued answer. The loop goes on, so entries after a failed one are still added.
    if (step.error_text) {
      record({UiCallKind::Message, step.error_title, *step.error_text, MessageStyle::Error});
    }
  }
  return batch.outcome();
}

DuplicatePromptChoice ScriptedUiPort::show_duplicate_prompt(const DuplicatePromptInput& input) {
  const DuplicatePromptTexts texts = duplicate_prompt_texts(input);
  record({UiCallKind::DuplicatePrompt, texts.title, input.group.prompt});
  DuplicatePromptChoice choice = take_answer(duplicates_, calls_.back(), DuplicatePromptChoice{});
  // Only Keep names a card, so `key` is checked for that kind alone. A key outside the group fails
  // the test, yet the choice is returned unchanged.
  if (choice.kind == DuplicatePromptChoice::Kind::Keep) {
    bool listed = false;
    for (const DuplicatePromptMember& member : input.group.members) listed |= member.datum_key == choice.key;
    if (!listed) ADD_FAILURE() << "the dialog offers only the group's cards; scripted: " << choice.key;
  }
  return choice;
}

std::optional<OptionsDialogResult> ScriptedUiPort::show_options(const OptionsDialogInput& input) {
  const OptionsTexts texts = options_texts(input.language);
  record({UiCallKind::Options, texts.title, texts.status});
  OptionsScript script = take_answer(options_, calls_.back(), OptionsScript{.ok = false});
  // The order of the conditions matters: the question is asked, and uses up a Yes/No answer, even
  // when there is no delete_old_backups callback. The callback runs only after a Yes.
  if (script.delete_old_backups && ask_yes_no(delete_old_backups_question(input.language)) &&
      input.delete_old_backups) {
    statuses_.push_back(input.delete_old_backups());
  }
  // The fields start from the input's values and the script edits them in place. The edit runs
  // even when `ok` is false; its changes are then dropped.
  OptionsFields fields = options_fields(input);
  if (script.edit) script.edit(fields);
  if (!script.ok) return std::nullopt;
  if (auto problem = check_options_fields(input.language, fields)) {
    statuses_.push_back(problem->status);
    return std::nullopt;
  }
  return options_result(input, fields);
}

std::optional<DeckPropertiesDraft> ScriptedUiPort::show_deck_properties_editor(
    const DeckPropertiesInput& input) {
  const DeckPropertiesTexts texts = deck_properties_texts(input.language);
  record({UiCallKind::DeckPropertiesEditor, texts.title, texts.status});
  DeckPropertiesScript script =
      take_answer(deck_properties_, calls_.back(), DeckPropertiesScript{.save = false});
  static const VoiceList kNoVoices;
  // `listing` refers either to voice_listing's value or to the static empty list, which outlives
  // the call, so the functions below get a valid list even when listing the voices failed.
  const VoiceList& listing = voice_listing ? *voice_listing : kNoVoices;
  if (!voice_listing) statuses_.push_back(voice_list_error_text(input.language, voice_listing.error()));
  DeckPropertiesFields fields = deck_properties_fields(input, listing);
  // The copy is prepared before `edit` runs, so the script's edits see the fields as the copy left
  // them and can still change them.
  if (script.make_independent_copy && ask_yes_no(make_independent_copy_question(input.language))) {
    statuses_.push_back(prepare_independent_copy(input.language, fields, script.new_uuid));
  }
  if (script.edit) script.edit(fields);
  if (!script.save) return std::nullopt;
  if (auto problem = check_deck_properties_fields(input.language, fields, listing)) {
    statuses_.push_back(problem->status);
    return std::nullopt;
  }
  // Each voice that is not offered takes its own Yes/No answer, and the first No cancels the
  // editor. With two such voices and a No to the first, the second question is never asked, and an
  // answer queued for it is reported by the destructor.
  for (const UnofferedVoice& voice : unoffered_voices(fields, listing)) {
    if (!ask_yes_no(unoffered_voice_question(input.language, voice))) return std::nullopt;
  }
  return deck_properties_draft(input, fields, listing);
}

void ScriptedUiPort::show_learning_dashboard(const DashboardDialogInput& input) {
  record({UiCallKind::LearningDashboard, learning_dashboard_texts(input.language).title,
          join_dashboard_sections(input.sections)});
  const DashboardScript script = take_answer(dashboards_, calls_.back(), DashboardScript{});
  // The callback is part of the loop condition, so without one no press has an effect. An error
  // box goes through show_message() and so appears in calls_ after the dashboard.
  for (int press = 0; press < script.save_report_presses && input.save_report; ++press) {
    DashboardSaveOutcome outcome = input.save_report();
    statuses_.push_back(outcome.status);
    if (outcome.error_box) show_message(*outcome.error_box);
  }
  for (int press = 0; press < script.copy_presses; ++press) {
    statuses_.push_back(copy_learning_dashboard_report(input.language, clipboard_, input.sections));
  }
}

std::optional<ExamSetup> ScriptedUiPort::show_exam_setup(const StudySetupInput& input) {
  const StudySetupTexts texts = exam_setup_texts(input);
  record({UiCallKind::ExamSetup, texts.title, texts.status});
  // One queued answer is the whole list of attempts for one showing of the dialog, not a single
  // press.
  const auto attempts = take_answer(exam_setups_, calls_.back(), std::vector<ExamSetupFields>{});
  return press_start<ExamSetup>(
      attempts, statuses_, [&](const ExamSetupFields& fields) { return read_exam_setup(input, fields); });
}

std::optional<QuizSetup> ScriptedUiPort::show_quiz_setup(const StudySetupInput& input) {
  const StudySetupTexts texts = quiz_setup_texts(input);
  record({UiCallKind::QuizSetup, texts.title, texts.status});
  const auto attempts = take_answer(quiz_setups_, calls_.back(), std::vector<QuizSetupFields>{});
  return press_start<QuizSetup>(
      attempts, statuses_, [&](const QuizSetupFields& fields) { return read_quiz_setup(input, fields); });
}

ExamQuestionOutcome ScriptedUiPort::run_exam_question(const ExamQuestionInput& input) {
  const ExamQuestionTexts texts = exam_question_texts(input);
  record({UiCallKind::ExamQuestion, texts.title, texts.status});
  // Exam questions, quiz questions and answer pages append to the same list, so the plans keep the
  // order in which the pages opened.
  page_audio_plans_.push_back(input.audio);
  // A timed question shows the time left as it opens, as the real dialog does.
  if (input.timer && input.show_status) {
    // The text goes to the caller's show_status callback and not to statuses_, and it is sent
    // before the scripted answer is taken.
    input.show_status(
        exam_time_remaining_text(input.language, open_exam_question_timer(*input.timer).remaining_seconds));
  }
  ExamQuestionScript script =
      take_answer(exam_questions_, calls_.back(), ExamQuestionScript{"", QuestionEnd::Ended});
  // `typed_for` wins over `typed` when both are set, which lets a test answer by the question
  // asked when the order is not known beforehand.
  std::string typed = script.typed_for ? script.typed_for(input.question) : std::move(script.typed);
  return exam_question_outcome(input.question, std::move(typed), script.end);
}

QuizQuestionOutcome ScriptedUiPort::run_quiz_question(const QuizQuestionInput& input) {
  const QuizQuestionTexts texts = quiz_question_texts(input);
  record({UiCallKind::QuizQuestion, texts.title, texts.status});
  page_audio_plans_.push_back(input.audio);
  const QuizQuestionScript script =
      take_answer(quiz_questions_, calls_.back(), QuizQuestionScript{std::nullopt, false});
  const auto selected = script.choose ? script.choose(input.question) : script.selected;
  auto outcome = quiz_question_outcome(input.question, selected, script.submitted);
  // No outcome means the dialog would not have closed on this script. The test fails and a default
  // outcome is returned so that the flow can go on.
  if (!outcome) {
    ADD_FAILURE() << "the quiz question stays open on Submit without a choice";
    return {};
  }
  return std::move(*outcome);
}

bool ScriptedUiPort::show_answer_page(const AnswerPage& page) {
  record({UiCallKind::AnswerPage, page.title, page.status + "\n" + page.answer});
  page_audio_plans_.push_back(page.audio);
  const bool right_button = take_answer(answer_pages_, calls_.back(), false);
  if (right_button && !page.yes_shown) ADD_FAILURE() << "the page's right button is hidden";
  // A press of a hidden button counts as no press, so the flow never receives a true that the page
  // could not give.
  return right_button && page.yes_shown;
}

void ScriptedUiPort::show_exam_notice(const ExamNotice& notice) {
  record({UiCallKind::ExamNotice, notice.title, notice.message});
}

void ScriptedUiPort::show_exam_summary(const ExamSummaryDialogInput& input) {
  record({UiCallKind::ExamSummary, input.title, input.text});
  const int presses = take_answer(exam_summaries_, calls_.back(), 0);
  for (int press = 0; press < presses; ++press) {
    if (input.save) statuses_.push_back(input.save());
  }
}

RemoteDecksChoice ScriptedUiPort::show_remote_decks(const RemoteDecksInput& input) {
  const RemoteDecksTexts texts = remote_decks_texts(input);
  std::string labels;
  for (const std::string& row : texts.rows) labels += row + "\n";
  record({UiCallKind::RemoteDecks, texts.title, labels});
  const auto initial = remote_decks_initial_selection(input);
  // The opening selection is noted before the script acts, so remote_decks_selections() shows the
  // row the dialog picked and not the scripted one.
  remote_selections_.push_back(initial);
  const RemoteDecksScript script = take_answer(remote_decks_, calls_.back(), RemoteDecksScript{});
  const auto selection = script.select ? script.select : initial;
  // Button states follow the selection after the script's own choice of row. Close is allowed
  // whatever the selection.
  const RemoteDecksButtonStates enabled = remote_decks_button_states(*input.rows, selection);
  const bool allowed = script.button == RemoteDecksButton::Close ||
                       (script.button == RemoteDecksButton::Details && enabled.details) ||
                       (script.button == RemoteDecksButton::CopyId && enabled.copy_id) ||
                       (script.button == RemoteDecksButton::FindById && enabled.find_by_id) ||
                       (script.button == RemoteDecksButton::Download && enabled.download) ||
                       (script.button == RemoteDecksButton::Delete && enabled.remove);
  if (!allowed) ADD_FAILURE() << "the remote decks dialog has that button disabled";
  return remote_decks_choice(*input.rows, script.button, selection);
}

// Marks the lifetime of a worker's dialog for behind_a_dialog().
class ScriptedUiPort::DialogScope {
 public:
  // The flag is set for exactly as long as this object lives, so it is cleared on every way out of
  // the wait, an exception included.
  explicit DialogScope(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
  ~DialogScope() { flag_ = false; }
  // Copying is deleted because a copy's destructor would clear the flag while the first scope is
  // still open.
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;

 private:
  std::atomic<bool>& flag_;
};

WorkEnd ScriptedUiPort::run_beside_window(const WorkWait& wait, WorkJob job) {
  record({UiCallKind::Wait, wait.title, wait.text});
  // Unlike the other queues, an empty one here is no failure: the wait simply runs its work. A
  // wait that is not cancellable leaves the queue untouched.
  if (wait.cancellable && !cancellable_waits_.empty()) {
    const bool cancel = cancellable_waits_.front();
    cancellable_waits_.pop_front();
    if (cancel) return WorkEnd::Cancelled;
  }
  // Created after the cancel check, so a cancelled wait never raises the flag. It must be a named
  // object; a temporary would end at once and clear the flag before the job runs.
  const DialogScope shown(behind_a_dialog_);
  if (wait_runner) return wait_runner(wait, std::move(job));
  // The two callbacks capture `this` and append to plain vectors without a lock, which suits a job
  // that reports from the calling thread before it returns.
  job(WorkDisplay{[this](std::string text) { statuses_.push_back(std::move(text)); },
                  [this](std::uint32_t per_mille) { gauge_values_.push_back(per_mille); }});
  return WorkEnd::Finished;
}

bool ScriptedUiPort::open_url_in_browser(std::string_view url) {
  record({UiCallKind::Browser, "", std::string(url)});
  return browser_starts;
}

bool ScriptedUiPort::copy_text_to_clipboard(std::string_view text) {
  // Recorded before the result is known, so clipboard_texts() also lists copies made while
  // clipboard_works is false.
  record({UiCallKind::Clipboard, "", std::string(text)});
  return clipboard_works;
}

std::vector<std::string> ScriptedUiPort::clipboard_texts() const {
  std::vector<std::string> texts;
  for (const UiCall& call : calls_) {
    if (call.kind == UiCallKind::Clipboard) texts.push_back(call.text);
  }
  return texts;
}

}  // namespace brelin::test
