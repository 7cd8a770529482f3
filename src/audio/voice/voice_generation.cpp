/*
 * Turns a deck into one sound file per card side and keeps a manifest of what it wrote.
 * generate_deck_audio checks the deck and both voices, then prepares the folder and manifest and
 * hands over to DeckVoicer. For each side, DeckVoicer compares voice and text hash with the
 * manifest, and speaks, encodes and stores the sound only when needed. The summary counts and the
 * manifest build up over the run, and the manifest is saved at intervals, at the end and on a
 * failure while voicing.
 */
#include "audio/voice/voice_generation.h"

#include <openssl/evp.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>

#include "audio/card_audio_files.h"
#include "audio/voice/audio_manifest.h"
#include "audio/voice/opus_encoder.h"
#include "audio/wav_format.h"
#include "common/text.h"
#include "engine/deck_format.h"
#include "platform/file_ops.h"

namespace brelin::voice {
namespace {

// The longest the manifest goes unsaved while files are written: a crash loses little of the record, and a
// large deck does not rewrite the whole manifest after every file.
constexpr auto kManifestSaveInterval = std::chrono::seconds(30);

// Gives 64 lower-case hex digits, two for each of the 32 digest bytes. The buffer has room for the
// largest digest OpenSSL knows, so `length` says how much of it counts.
std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

Result<Deck, std::string> read_deck(const std::filesystem::path& path, FileSystem& fs) {
  auto text = fs.read_whole_file(path, kMaxDeckFileBytes);
  if (!text) return Err{"could not read deck file " + path_display_text(path) + ": " + text.error().text};
  if (!is_valid_utf8(*text)) return Err{"deck file is not valid UTF-8: " + path_display_text(path)};
  auto deck = parse_deck(*text);
  if (!deck) return Err{deck_parse_error_text(deck.error())};
  return std::move(deck).value();
}

// The installed voice a side's metadata names.
Result<std::string, std::string> side_voice(const Deck& deck, std::string_view voice_key,
                                            std::string_view engine_key, Speaker& speaker) {
  const std::optional<std::string_view> wanted = get_deck_metadata_value(deck, voice_key);
  // A missing voice, a blank one and a missing or unknown engine all give the same message. The
  // engine is only checked here; it does not affect which voice is looked up.
  if (!wanted || is_blank(*wanted) || !parse_voice_engine(get_deck_metadata_value(deck, engine_key))) {
    return Err{
        std::string("audio generation requires prompt_voice, response_voice, prompt_voice_engine and "
                    "response_voice_engine metadata")};
  }
  const std::string_view name = trim_white_space(*wanted);
  auto installed = find_installed_voice(speaker, name);
  if (!installed) return Err{"voice not installed: " + std::string(name)};
  // The stored name is returned even when the deck gave the label, so the manifest records the
  // same voice either way and a switch between the two does not cause files to be spoken again.
  return std::move(installed->voice);
}

// Speaks a whole deck into its audio folder.
class DeckVoicer {
 public:
  DeckVoicer(std::filesystem::path folder, AudioManifest manifest, AudioGenerationFormat format,
             Speaker& speaker, FileSystem& fs)
      : folder_(std::move(folder)),
        manifest_(std::move(manifest)),
        format_(format),
        speaker_(speaker),
        fs_(fs) {}

  Result<AudioGenerationSummary, std::string> run(const Deck& deck, const std::array<std::string, 2>& voices,
                                                  const LineWriter& write_line) {
    std::uint64_t total = 0;
    // Two steps for each card with an id, whether or not a side is later skipped. Three cards, one
    // of them without an id, make a total of 4, and the step lines below run from 1 to 4.
    for (const Datum& card : deck.datums) total += card.id ? 2 : 0;
    write_line(voice_progress_total_line(total));
    std::uint64_t step = 0;
    for (const Datum& card : deck.datums) {
      if (!card.id) {
        ++summary_.skipped_missing_id;
        continue;
      }
      bool generated = false;
      for (CardSide side : {CardSide::Prompt, CardSide::Response}) {
        const std::string& text = side == CardSide::Prompt ? card.prompt : card.response;
        // The side's numeric value picks the voice, so it has to match the order of prompt then
        // response in which generate_deck_audio passes the two.
        auto spoken = voice_side(*card.id, side, voices[static_cast<std::size_t>(side)], text);
        if (!spoken) return finish_with(std::move(spoken).error());
        generated = generated || *spoken;
        write_line(voice_progress_step_line(++step, total));
      }
      // Counts a card once, even when both of its sides were written.
      if (generated) ++summary_.generated_cards;
    }
    if (auto saved = manifest_.save(fs_); !saved) return Err{std::move(saved).error()};
    return summary_;
  }

 private:
  // Keeps the record of what was written before a failure.
  Err<std::string> finish_with(std::string error) {
    (void)manifest_.save(fs_);
    return Err{std::move(error)};
  }

  std::string file_name(std::uint64_t id, CardSide side, AudioGenerationFormat format) const {
    return std::to_string(id) + "." + std::string(card_side_word(side)) +
           (format == AudioGenerationFormat::Opus ? ".opus" : ".wav");
  }

  // True when a file was written for the side.
  Result<bool, std::string> voice_side(std::uint64_t id, CardSide side, const std::string& voice,
                                       const std::string& text) {
    if (is_blank(text)) {
      ++summary_.skipped_empty_text;
      return false;
    }
    const std::string name = file_name(id, side, format_);
    const std::string other = file_name(
        id, side,
        format_ == AudioGenerationFormat::Opus ? AudioGenerationFormat::Wav : AudioGenerationFormat::Opus);
    // A change of voice or of text gives a different record, which is what marks a side as
    // changed. Escaping the voice keeps a TAB in it from being taken for the separator.
    const std::string record = escape_tsv_field(voice) + "\t" + sha256_hex(text);
    const std::string* tracked = manifest_.find(name);
    // Links are not followed, so a link under this name counts as existing even if its target is
    // gone.
    auto kind = fs_.file_kind(folder_ / name, FollowLinks::No);
    if (!kind)
      return Err{"could not examine " + path_display_text(folder_ / name) + ": " + kind.error().text};
    const bool exists = *kind != FileKind::Missing;
    // The file must be there as well as the matching record; a file deleted by hand is spoken
    // again.
    if (tracked && *tracked == record && exists) {
      ++summary_.skipped_unchanged;
      return false;
    }
    // Without a record the file came from elsewhere, so it is left alone and stays out of the
    // manifest.
    if (!tracked && exists) {
      ++summary_.preserved_existing_files;
      return false;
    }
    // With only "7.prompt.wav" recorded, a run for Opus writes "7.prompt.opus", then removes the
    // WAV file and its record, and counts the side as regenerated. If this format already has a
    // record, the other format's file is not touched.
    const bool converting = !tracked && manifest_.find(other) != nullptr;
    const bool regenerating = tracked != nullptr || converting;
    auto written = write_side(name, voice, text);
    if (!written) return fail(std::move(written).error());
    if (!*written) {
      ++summary_.skipped_empty_text;
      return false;
    }
    // Recorded only after the file is stored, so a failed write leaves the old record, or none,
    // and the next run tries the side again. The other format is removed last, so the side is not
    // left without sound if writing fails.
    manifest_.set(name, record);
    if (converting) {
      if (auto removed = remove_converted(other); !removed) return fail(std::move(removed).error());
    }
    ++(regenerating ? summary_.regenerated_changed_files : summary_.generated_new_files);
    if (auto saved = save_now_and_then(); !saved) return fail(std::move(saved).error());
    return true;
  }

  // Removes the file of the other format that this program wrote for the side, and its record.
  Result<void, std::string> remove_converted(const std::string& other) {
    // A file that is already gone is no error, since its record has to go in any case.
    if (auto removed = fs_.remove_file(folder_ / other);
        !removed && removed.error().kind != IoErrorKind::NotFound) {
      return Err{"could not delete " + path_display_text(folder_ / other) + ": " + removed.error().text};
    }
    manifest_.erase(other);
    return Ok{};
  }

  Result<void, std::string> save_now_and_then() {
    // The clock starts when the DeckVoicer is built, so a run shorter than 30 seconds saves only
    // at its end. The steady clock keeps the interval right when the system time is changed.
    if (std::chrono::steady_clock::now() - last_save_ < kManifestSaveInterval) return Ok{};
    last_save_ = std::chrono::steady_clock::now();
    return manifest_.save(fs_);
  }

  // False when the text speaks to no sound (nothing is written).
  Result<bool, std::string> write_side(const std::string& name, const std::string& voice,
                                       const std::string& text) {
    auto spoken = speaker_.speak(voice, text);
    if (!spoken) return Err{"could not speak " + name + " with voice " + voice};
    // No samples is not a failure: the caller counts the side as having no text to speak.
    if (spoken->samples.empty()) return false;
    std::string bytes;
    if (format_ == AudioGenerationFormat::Wav) {
      bytes = wav_pcm16_file_bytes(spoken->sample_rate, 1, spoken->samples);
    } else {
      auto encoded = encode_ogg_opus(spoken->samples, spoken->sample_rate, 1);
      if (!encoded) return Err{"could not encode " + name + ": " + encoded.error()};
      bytes = std::move(encoded).value();
    }
    // The atomic write means a player does not find a half-written file under this name.
    if (auto stored = write_file_atomically(folder_ / name, bytes, fs_); !stored)
      return Err{stored.error().text};
    return true;
  }

  std::filesystem::path folder_;
  AudioManifest manifest_;
  AudioGenerationFormat format_;
  Speaker& speaker_;
  FileSystem& fs_;
  AudioGenerationSummary summary_{};
  std::chrono::steady_clock::time_point last_save_ = std::chrono::steady_clock::now();
};

}  // namespace

Result<AudioGenerationSummary, std::string> generate_deck_audio(const std::filesystem::path& deck_path,
                                                                AudioGenerationFormat format,
                                                                Speaker& speaker,
                                                                const LineWriter& write_line,
                                                                FileSystem& fs) {
  auto deck = read_deck(deck_path, fs);
  if (!deck) return fail(std::move(deck).error());
  if (is_deck_audio_generation_disabled(*deck))
    return Err{std::string("audio generation is disabled for this deck")};
  // Both voices are settled before the folder is created, so a deck with unusable voice metadata
  // leaves nothing on disk.
  auto prompt_voice = side_voice(*deck, "prompt_voice", "prompt_voice_engine", speaker);
  if (!prompt_voice) return fail(std::move(prompt_voice).error());
  auto response_voice = side_voice(*deck, "response_voice", "response_voice_engine", speaker);
  if (!response_voice) return fail(std::move(response_voice).error());
  const std::optional<std::filesystem::path> folder = deck_audio_folder(deck_path);
  if (!folder) return Err{std::string("deck path has no stem")};
  // Has to come before the manifest and sound files, which are written into this folder.
  if (auto made = fs.create_folders(*folder); !made) {
    return Err{"could not create audio folder " + path_display_text(*folder) + ": " + made.error().text};
  }
  auto manifest = AudioManifest::load(*folder, fs);
  if (!manifest) return fail(std::move(manifest).error());
  DeckVoicer voicer(*folder, std::move(manifest).value(), format, speaker, fs);
  return voicer.run(*deck, {std::move(*prompt_voice), std::move(*response_voice)}, write_line);
}

}  // namespace brelin::voice
