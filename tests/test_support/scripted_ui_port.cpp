#include "test_support/scripted_ui_port.h"

#include <gtest/gtest.h>

#include "engine/deck_format.h"
#include "settings/translations.h"

namespace brelin::test {
namespace {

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
    case UiCallKind::AudioGenerationProgress:
      return "audio generation progress";
  }
  return "window";
}

// The next scripted answer for `call`, or `cancelled` (and a test failure) when none is queued.
template <class T>
T take_answer(std::deque<T>& answers, const UiCall& call, T cancelled) {
  if (answers.empty()) {
    ADD_FAILURE() << "no scripted answer for the " << kind_name(call.kind) << " \"" << call.title
                  << "\": " << call.text;
    return cancelled;
  }
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

template <class T>
void expect_used(const std::deque<T>& answers, UiCallKind kind) {
  EXPECT_TRUE(answers.empty()) << answers.size() << " scripted answer(s) for a " << kind_name(kind)
                               << " were never asked for";
}

}  // namespace

void ScriptedUiPort::record(UiCall call) {
  if (watched_ && watched_->is_borrowed()) {
    ADD_FAILURE() << "the application state is borrowed while the " << kind_name(call.kind) << " \""
                  << call.title << "\" opens";
  }
  calls_.push_back(std::move(call));
}

ScriptedUiPort::~ScriptedUiPort() {
  expect_used(yes_no_, UiCallKind::YesNo);
  expect_used(yes_no_cancel_, UiCallKind::YesNoCancel);
  expect_used(texts_, UiCallKind::TextEntry);
  expect_used(files_, UiCallKind::FileChooser);
  expect_used(summaries_, UiCallKind::SessionSummary);
  expect_used(editors_, UiCallKind::CardEditor);
  expect_used(batches_, UiCallKind::CardBatch);
  expect_used(duplicates_, UiCallKind::DuplicatePrompt);
}

void ScriptedUiPort::show_message(const MessageBoxRequest& box) {
  record({UiCallKind::Message, box.title, box.text, box.style, std::nullopt});
}

bool ScriptedUiPort::ask_yes_no(const QuestionRequest& question) {
  record({UiCallKind::YesNo, question.title, question.text});
  return take_answer(yes_no_, calls_.back(), false);
}

YesNoCancel ScriptedUiPort::ask_yes_no_cancel(const QuestionRequest& question) {
  record({UiCallKind::YesNoCancel, question.title, question.text});
  return take_answer(yes_no_cancel_, calls_.back(), YesNoCancel::Cancel);
}

std::optional<std::string> ScriptedUiPort::ask_text(const TextEntryRequest& entry) {
  record({UiCallKind::TextEntry, entry.title, entry.prompt});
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
  const std::string shown_text = session_summary_dialog_text(input);
  record({UiCallKind::SessionSummary, session_summary_texts(input.language).title, shown_text});
  const SessionSummaryScript script = take_answer(summaries_, calls_.back(), SessionSummaryScript{});
  for (int press = 0; press < script.save_report_presses; ++press) {
    if (input.save_report) statuses_.push_back(input.save_report(shown_text));
  }
  return script.continued;
}

std::optional<CardEditorResult> ScriptedUiPort::show_card_editor(const CardEditorInput& input) {
  record(
      {UiCallKind::CardEditor, card_editor_texts(input).title, input.card ? input.card->prompt : ""});
  auto result = take_answer<std::optional<CardEditorResult>>(editors_, calls_.back(), std::nullopt);
  if (result && !new_datum(result->prompt, result->response)) {
    ADD_FAILURE() << "the card editor never returns a blank side; scripted: \"" << result->prompt << "\" / \""
                  << result->response << "\"";
  }
  if (result && input.card && result->non_reversible) {
    ADD_FAILURE() << "the card editor returns the non-reversible mark only for a new card";
  }
  return result;
}

CardBatchOutcome ScriptedUiPort::show_card_batch(const CardBatchInput& input) {
  const CardBatchTexts texts = card_batch_texts(input.language);
  record({UiCallKind::CardBatch, texts.title, texts.status});
  const std::vector<BatchEntry> entries = take_answer(batches_, calls_.back(), std::vector<BatchEntry>{});
  CardBatch batch(input);
  for (const BatchEntry& entry : entries) {
    CardBatchStep step = batch.add(entry.prompt, entry.response);
    if (step.status) statuses_.push_back(*step.status);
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
  if (choice.kind == DuplicatePromptChoice::Kind::Keep) {
    bool listed = false;
    for (const DuplicatePromptMember& member : input.group.members) listed |= member.datum_key == choice.key;
    if (!listed) ADD_FAILURE() << "the dialog offers only the group's cards; scripted: " << choice.key;
  }
  return choice;
}

namespace {

// The dialog as the relay sees it, without a window: the gauge values are kept, the end is noted.
class RecordingAudioProgressView final : public AudioGenerationProgressView {
 public:
  explicit RecordingAudioProgressView(std::vector<std::uint32_t>& values) : values_(values) {}
  void show_progress(std::uint32_t per_mille) override { values_.push_back(per_mille); }
  void end() override { ended = true; }
  bool ended = false;

 private:
  std::vector<std::uint32_t>& values_;
};

}  // namespace

AudioGenerationProgressResult ScriptedUiPort::run_audio_generation_progress(Language language,
                                                                            AudioGenerationRun run) {
  record({UiCallKind::AudioGenerationProgress,
          std::string(lookup_translation(language_code(language), "Generate Audio")), ""});
  auto view = std::make_shared<RecordingAudioProgressView>(gauge_values_);
  auto [sender, receiver] = make_channel<AudioGenerationProgressResult>();
  const std::string fallback = audio_generation_missing_result_text(language);
  audio_generation_progress_relay(std::move(run), std::move(sender), fallback, view);
  if (!view->ended) ADD_FAILURE() << "the relay never ended the progress dialog";
  if (auto result = receiver.try_receive()) return std::move(*result);
  return Err{fallback};
}

}  // namespace brelin::test
