/*
 * Builds and parses the tab-separated lines exchanged with the voice program, and turns engine
 * names, error lines and exit codes into values and text. The progress and summary parsers give
 * none for any other line, so a caller can offer a line to one after the other. The writers use
 * the same tags, field order and escapes as the parsers, so a written line reads back to the same
 * values, except that a step past its total is capped.
 */
#include "audio/voice_protocol.h"

#include <array>
#include <cstdio>

#include "common/ascii_text.h"
#include "common/numbers.h"
#include "common/text.h"

namespace brelin {
namespace {

constexpr std::string_view kTotalTag = "brelin-progress-total";
constexpr std::string_view kStepTag = "brelin-progress-step";
constexpr std::string_view kSummaryTag = "brelin-progress-summary";
constexpr std::string_view kErrorPrefix = "error: ";

std::optional<std::uint64_t> protocol_number(std::string_view text) {
  return parse_decimal_u64(text, PlusSign::Accepted);
}

// The summary's counts in the order of the line.
std::array<std::uint64_t*, 9> summary_fields(AudioGenerationSummary& summary) {
  // Reading and writing both walk this array, so a change of order here moves both ends together.
  // The pointers refer into summary, which must outlive them.
  return {&summary.generated_cards,           &summary.generated_new_files,
          &summary.regenerated_changed_files, &summary.regenerated_untracked_files,
          &summary.overwritten_files,         &summary.preserved_existing_files,
          &summary.skipped_unchanged,         &summary.skipped_missing_id,
          &summary.skipped_empty_text};
}

// A missing key and a blank value count the same.
bool has_voice(const DeckHeader& deck, std::string_view key) {
  auto value = get_deck_metadata_value(deck, key);
  return value && !is_blank(*value);
}

}  // namespace

std::optional<std::string_view> parse_voice_engine(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const std::string engine = ascii_lowercase(trim_white_space(*text));
  // The results are literals, not views of engine, which is gone when the function returns.
  if (engine == "sapi") return "sapi";
  if (engine == "onecore" || engine == "one-core") return "onecore";
  return std::nullopt;
}

bool deck_has_voice_metadata(const DeckHeader& deck) {
  return has_voice(deck, "prompt_voice") && has_voice(deck, "response_voice") &&
         parse_voice_engine(get_deck_metadata_value(deck, "prompt_voice_engine")) &&
         parse_voice_engine(get_deck_metadata_value(deck, "response_voice_engine"));
}

std::optional<VoiceProgress> parse_voice_progress_line(std::string_view line) {
  // The TAB is checked apart from the tag, so a longer tag that merely starts the same is not
  // taken for a total.
  if (line.starts_with(kTotalTag) && line.substr(kTotalTag.size()).starts_with('\t')) {
    auto total = protocol_number(line.substr(kTotalTag.size() + 1));
    if (!total) return std::nullopt;
    return VoiceProgress{0, *total};
  }
  const std::vector<std::string_view> fields = split_tab_fields(line);
  if (fields.size() != 3 || fields[0] != kStepTag) return std::nullopt;
  auto current = protocol_number(fields[1]);
  auto total = protocol_number(fields[2]);
  if (!current || !total) return std::nullopt;
  // A step of 7 with a total of 5 becomes 5 of 5.
  return VoiceProgress{std::min(*current, *total), *total};
}

std::optional<AudioGenerationSummary> parse_voice_summary_line(std::string_view line) {
  const std::vector<std::string_view> fields = split_tab_fields(line);
  // Field 0 is the tag, so targets[i] is filled from fields[i + 1]. One bad number drops the whole
  // summary, and no half-filled one gets out.
  if (fields.size() != 10 || fields[0] != kSummaryTag) return std::nullopt;
  AudioGenerationSummary summary;
  auto targets = summary_fields(summary);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    auto number = protocol_number(fields[i + 1]);
    if (!number) return std::nullopt;
    *targets[i] = *number;
  }
  return summary;
}

std::string voice_progress_total_line(std::uint64_t total) {
  return std::string(kTotalTag) + "\t" + std::to_string(total);
}

std::string voice_progress_step_line(std::uint64_t current, std::uint64_t total) {
  return std::string(kStepTag) + "\t" + std::to_string(current) + "\t" + std::to_string(total);
}

std::string voice_summary_line(const AudioGenerationSummary& summary) {
  std::string line(kSummaryTag);
  // summary_fields needs a mutable object for its pointers, hence the copy; the counts are only
  // read.
  AudioGenerationSummary copy = summary;
  for (const std::uint64_t* field : summary_fields(copy)) line += "\t" + std::to_string(*field);
  return line;
}

std::optional<std::string> voice_error_detail(std::string_view line) {
  std::string_view detail = trim_white_space(line);
  if (detail.empty()) return std::nullopt;
  // The trim comes first so that an indented line still matches the prefix. "error: error: x"
  // gives "error: x".
  if (detail.starts_with(kErrorPrefix)) detail.remove_prefix(kErrorPrefix.size());
  return std::string(detail);
}

std::string voice_helper_exit_message(std::uint32_t exit_code, std::optional<std::string_view> detail) {
  std::string status = "exit code: ";
  // The top bit decides the form: 3 is written as 3, and 3221225477 as 0xc0000005, whose ten
  // characters and closing zero fit in hex.
  if (static_cast<std::int32_t>(exit_code) >= 0) {
    status += std::to_string(exit_code);
  } else {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", exit_code);
    status += hex;
  }
  std::string message = "voice helper exited with " + status;
  if (detail && !is_blank(*detail)) message += ": " + std::string(trim_white_space(*detail));
  return message;
}

// The fields are views into text, so its characters must outlive the result. An empty text gives
// one empty field, so the result is never empty and fields[0] exists.
std::vector<std::string_view> split_tab_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = text.find('\t');
    fields.push_back(text.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    text.remove_prefix(tab + 1);
  }
}

std::string unescape_tsv_field(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A final backslash is copied like an ordinary character, which also keeps the read of the
    // next character in range.
    if (field[i] != '\\' || i + 1 == field.size()) {
      out.push_back(field[i]);
      continue;
    }
    // Advancing i here keeps the second character from starting another escape: backslash,
    // backslash, n gives a backslash and the letter n, not an LF.
    const char next = field[++i];
    switch (next) {
      case '\\':
        out.push_back('\\');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      default:
        out.push_back('\\');
        out.push_back(next);
    }
  }
  return out;
}

// The backslash is escaped too, so that a backslash followed by n in a label survives the round
// trip. With TAB and LF escaped, one voice stays one line of three fields.
std::string escape_tsv_field(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (char c : field) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::optional<VoiceListEntry> parse_voice_list_line(std::string_view line) {
  // Split first and unescape after: an escaped TAB inside a label becomes a real one only once the
  // field borders are settled.
  const std::vector<std::string_view> fields = split_tab_fields(line);
  if (fields.size() != 3) return std::nullopt;
  return VoiceListEntry{unescape_tsv_field(fields[0]), unescape_tsv_field(fields[1]),
                        unescape_tsv_field(fields[2])};
}

std::string voice_list_line(const VoiceListEntry& entry) {
  return escape_tsv_field(entry.engine) + "\t" + escape_tsv_field(entry.label) + "\t" +
         escape_tsv_field(entry.voice);
}

}  // namespace brelin
