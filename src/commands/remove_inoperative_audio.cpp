/*
 * Scans the open deck's audio folder, asks about what was found and deletes those files after a
 * Yes. The scan result is the link between the steps: its counts fill the question and its file
 * list drives the removal. The outer command wraps this sequence so that each early return still
 * leads to the focus being given back.
 */
#include "commands/remove_inoperative_audio.h"

#include <algorithm>

#include "app/review_audio.h"
#include "audio/inoperative_audio.h"
#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

std::uint64_t count_of(const InoperativeAudioScan& scan, InoperativeReason reason) {
  return static_cast<std::uint64_t>(
      std::count_if(scan.files.begin(), scan.files.end(),
                    [&](const InoperativeAudioFile& file) { return file.reason == reason; }));
}

void show_failure(UiPort& ui, Language language, const InoperativeAudioError& error) {
  show_error_message(ui, translate_message(language, "Could Not Remove Inoperative Audio"),
                     inoperative_audio_error_text(error));
}

// Everything but the focus: the scan, the question, the removal and its report.
void run_removal(const AppStateCell& cell, UiPort& ui) {
  Language language;
  // An empty scan stands here only because the real one is assigned inside the block that limits
  // the borrow.
  Result<InoperativeAudioScan, InoperativeAudioError> scan = InoperativeAudioScan{};
  {
    auto state = cell->borrow();
    language = state->language;
    scan = scan_deck_audio_folder(state->deck_path, state->deck.cards());
  }
  if (!scan) return show_failure(ui, language, scan.error());
  const std::string title = translate_message(language, "Remove Inoperative Audio");
  if (scan->files.empty()) {
    return show_info_message(ui, title,
                             translate_message(language, "No inoperative audio files were found."));
  }
  const std::string question = message_remove_inoperative_audio_question(
      language, path_display_text(scan->audio_folder), count_of(*scan, InoperativeReason::RemovedCard),
      count_of(*scan, InoperativeReason::ShadowedFormat));
  if (!ask_yes_no(ui, Question::RemoveInoperativeAudio, title, question)) return;
  // Playback stops before the deletion, so that no file is removed while it is being played.
  stop_review_audio(*cell->borrow_mut());
  // Works from the scan the user was asked about, not from a new one. The report takes its counts
  // from the removal's own result.
  auto removal = remove_inoperative_audio_files(*scan);
  if (!removal) return show_failure(ui, language, removal.error());
  show_info_message(
      ui, title,
      message_removed_inoperative_audio(language, removal->removed_files, removal->removed_card_files,
                                        removal->shadowed_format_files, removal->manifest_entries_removed));
}

}  // namespace

void remove_inoperative_audio_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  // Read before any box opens, since a box takes the focus away.
  const ReadyFocus focus = screen.focused_ready_control();
  run_removal(cell, ui);
  screen.focus_ready_control(focus);
}

}  // namespace brelin
