/*
 * Works through one run step by step: copy the needed values, check the deck's metadata, prepare a
 * job, launch the helper, wait for it and show the outcome. Each step that fails shows an error
 * box and ends the command there. The state is borrowed here only while the values are copied, so
 * the later steps use that copy and no borrow is held across a dialog. The job outlives the run
 * because its report path is named in both closing messages.
 */
#include "commands/audio_generation_command.h"

#include <cstdint>
#include <string>
#include <utility>

#include "audio/audio_generation.h"
#include "audio/voice_protocol.h"
#include "commands/ready_screen_flows.h"
#include "commands/work_beside_window.h"
#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

struct GenerationValues {
  Language language = Language::English;
  std::filesystem::path deck_path{};
  bool has_voices = false;
  bool disabled = false;
  AudioGenerationFormat format = AudioGenerationFormat::Opus;
  AppServices services{};
};

GenerationValues copy_generation_values(const AppStateCell& cell) {
  auto state = cell->borrow();
  return {state->language,
          state->deck_path,
          deck_has_voice_metadata(state->deck_metadata),
          is_deck_audio_generation_disabled(state->deck_metadata),
          state->options.audio_generation_format,
          state->services};
}

// The refusal of a deck that cannot be voiced, or none.
std::optional<std::string_view> refusal_text(const GenerationValues& values) {
  // This check comes first, so a deck that is both disabled and without voices is told about the
  // disabling.
  if (values.disabled) {
    return "Audio generation is disabled for this deck. It is marked as a manual audio deck to protect existing "
           "audio files. Use Deck -> Edit Deck Metadata to allow generation.";
  }
  if (!values.has_voices) {
    return "Audio generation requires prompt voice, response voice, prompt voice engine, and response voice "
           "engine metadata. Use Deck -> Edit Deck Metadata to choose the voices before generating audio.";
  }
  return std::nullopt;
}

void show_generation_error(UiPort& ui, Language language, std::string text) {
  show_error_message(ui, translate_message(language, "Could not generate audio"), std::move(text));
}

}  // namespace

void generate_audio_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                            const SettingsStorage&) {
  const GenerationValues values = copy_generation_values(cell);
  const Language language = values.language;
  if (auto refused = refusal_text(values)) {
    return show_generation_error(ui, language, translate_message(language, *refused));
  }
  // A clock that cannot be read does not stop the run: the job then gets the time 0.
  const auto now = read_clock_unix_seconds(*values.services.clock);
  auto job = prepare_audio_generation_job(values.deck_path, now ? now->unix_seconds : 0, values.format,
                                          *values.services.program, *values.services.fs);
  if (!job) {
    return show_generation_error(
        ui, language, message_could_not_generate_audio(language, audio_generation_error_text(job.error())));
  }
  auto run = launch_voice_helper(*job, *values.services.fs);
  if (!run) {
    return show_generation_error(
        ui, language, message_could_not_generate_audio(language, audio_generation_error_text(run.error())));
  }
  // `run` is moved into the wait and must not be used afterwards; `job` stays whole for the report
  // path below.
  auto result = follow_audio_generation_behind_wait(ui, language, std::move(*run));
  // Even a failed run may have written audio: the selected card's audio button follows the files.
  refresh_ready_screen(cell, screen);
  const std::string report = path_display_text(job->report_path);
  if (!result) {
    // Unlike the two failures above, this one happens after the helper was started, so its message
    // also names the report.
    return show_generation_error(ui, language,
                                 message_could_not_generate_audio_report(language, result.error(), report));
  }
  show_info_message(ui, translate_message(language, "Audio Generation Finished"),
                    message_generated_audio_report(language, *result, report));
}

}  // namespace brelin
