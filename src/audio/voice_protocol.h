// The line protocol between the program and its voice program, both ends of it: the checks that decide
// whether a deck can be voiced, the progress, summary and voice-list lines, and the failure text of a
// voice program that exits with an error. Pure functions; any thread may call them.
//
// Generation mode: `voice DECK --format opus|wav --progress` writes "brelin-progress-total\t{total}",
// "brelin-progress-step\t{current}\t{total}" and "brelin-progress-summary\t" + nine counts on standard
// output, "error: ..." lines on standard error, and exits 0 on success. List mode:
// `voice --list-voices --engine ENGINE --machine` writes one "engine\tlabel\tvoice" line per voice, each
// field escaped (\\ \n \r \t).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/deck_format.h"
#include "settings/messages.h"

namespace brelin {

// The nine counts of the voice program's summary line, in the line's order.
using AudioGenerationSummary = GeneratedAudioCounts;

// "sapi" for "sapi", "onecore" for "onecore" or "one-core" (trimmed, any ASCII case); none otherwise.
std::optional<std::string_view> parse_voice_engine(std::optional<std::string_view> text);

// True when `prompt_voice` and `response_voice` are present and not blank and both voice engines parse.
bool deck_has_voice_metadata(const DeckHeader& deck);

struct VoiceProgress {
  std::uint64_t current = 0;  // never above total
  std::uint64_t total = 0;

  friend bool operator==(const VoiceProgress&, const VoiceProgress&) = default;
};

// A total line gives 0 of total; a step line gives min(current, total) of total. Numbers are decimal
// digits with at most one leading "+", within 64 bits; any other line gives none.
std::optional<VoiceProgress> parse_voice_progress_line(std::string_view line);
// A summary line: the tag and exactly nine numbers.
std::optional<AudioGenerationSummary> parse_voice_summary_line(std::string_view line);

// The voice program's side of the same lines, without their LF.
std::string voice_progress_total_line(std::uint64_t total);
std::string voice_progress_step_line(std::uint64_t current, std::uint64_t total);
std::string voice_summary_line(const AudioGenerationSummary& summary);

// The detail a standard-error line gives: the line trimmed, with one leading "error: " removed; none for a
// blank line.
std::optional<std::string> voice_error_detail(std::string_view line);

// "voice helper exited with exit code: {code}" and ": {detail}" when the trimmed detail is not blank. A code
// that is negative as a signed 32-bit number is written in lower-case hexadecimal after "0x".
std::string voice_helper_exit_message(std::uint32_t exit_code, std::optional<std::string_view> detail);

// ---- Voice list ----

struct VoiceListEntry {
  std::string engine;
  std::string label;  // shown in the deck properties editor
  std::string voice;  // stored in the deck's voice metadata

  friend bool operator==(const VoiceListEntry&, const VoiceListEntry&) = default;
};

// Engine name to its voices in output order; an engine is present only with at least one voice.
using VoiceList = std::map<std::string, std::vector<VoiceListEntry>, std::less<>>;

// The fields between TABs, empty ones kept: n TABs give n + 1 fields.
std::vector<std::string_view> split_tab_fields(std::string_view text);
// Resolves \\, \n, \r and \t; a backslash before any other character, or at the end, stays as it is.
std::string unescape_tsv_field(std::string_view field);
// The inverse for the voice program: backslash, LF, CR and TAB escaped.
std::string escape_tsv_field(std::string_view field);
// Exactly three fields, unescaped; none otherwise.
std::optional<VoiceListEntry> parse_voice_list_line(std::string_view line);
// The voice program's line for one voice, without its LF.
std::string voice_list_line(const VoiceListEntry& entry);

}  // namespace brelin
