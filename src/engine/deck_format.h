// The deck file: its in-memory form (Deck, Datum), the reader, the writer and the metadata accessors.
//
// A deck file is UTF-8 text: an optional header ("deck_version=2", `key=value` lines, ":::") followed by
// datums, each prompt lines, "---", response lines and a terminator line ("=id=", "=idi=", "===", "=i=").
// Reading and storing the file itself is the caller's job; these functions only turn text into a Deck and
// back. Everything here is pure and may be called from any thread.
//
// Words used across the program:
// - datum, card: one entry of the deck file (a prompt and a response); the code says datum, the user sees
// card.
// - datum key: the text that names a card in the review database and in sync data: "card:{id}" for a card
//   with an id, else "fnv1a64:" and the hash of its texts.
// - item key: the key of one study direction: the datum key for the forward item, the datum key followed by
//   ":reverse" for a reverse item.
// - study item: a card in one direction (a reverse item has prompt and response swapped), with its item key.
// - session: a running study pass over a queue of study items, from its start to its summary.
// - pass: a finished session as the review database keeps it (a review pass with its counts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace brelin {

// Largest deck file read into memory.
inline constexpr std::size_t kMaxDeckFileBytes = std::size_t{256} << 20;

// One card. `prompt` and `response` are never blank when built by new_datum or read by parse_deck; their
// lines are separated by LF.
struct Datum {
  std::optional<std::uint64_t> id{};  // 1 to 2^64-1; absent for a card written without a number
  std::string prompt{};
  std::string response{};
  bool non_reversible = false;

  friend bool operator==(const Datum&, const Datum&) = default;
};

// Header entries, kept (and written) in ascending byte order of the key. Keys consist of a-z, 0-9 and
// "_"; values are single-line and trimmed; "deck_version" is never a key here.
using DeckMetadata = std::map<std::string, std::string, std::less<>>;

// The header of a deck file; the open deck keeps it apart from its cards.
struct DeckHeader {
  DeckMetadata metadata{};
  bool has_metadata_header = false;  // the file had a header, or metadata changed since

  friend bool operator==(const DeckHeader&, const DeckHeader&) = default;
};

// One parsed deck file: its header and its datums.
struct Deck : DeckHeader {
  std::vector<Datum> datums{};  // file order; the position is the card's index

  friend bool operator==(const Deck&, const Deck&) = default;
};

enum class DeckVisibility : std::uint8_t { Public = 0, Unlisted = 1, Private = 2 };

// "public", "unlisted" or "private".
std::string_view deck_visibility_text(DeckVisibility visibility);

// ---- Errors --------------------------------------------------------------------------------------

enum class DatumError : std::uint8_t { EmptyPrompt, EmptyResponse };

// "datum prompt must not be empty" / "datum response must not be empty".
std::string_view datum_error_text(DatumError error);
// The variant's name ("EmptyPrompt", "EmptyResponse"), for debug output.
std::string_view datum_error_name(DatumError error);

enum class DeckParseErrorKind : std::uint8_t {
  UnsupportedDeckVersion,
  MissingMetadataEnd,
  InvalidMetadataLine,
  DuplicateMetadataKey,
  InvalidDatumSeparator,
  MissingPromptSeparator,
  UnexpectedPromptSeparator,
  InvalidDatum,
  DuplicateCardId,
};

// The first fault of a deck file. Only the fields of the error's kind are meaningful.
struct DeckParseError {
  DeckParseErrorKind kind{};
  std::size_t line = 0;      // 1-based physical line of the file
  std::string version{};     // UnsupportedDeckVersion: the version text found
  std::string key{};         // DuplicateMetadataKey
  std::string text{};        // InvalidDatumSeparator: the whole terminator line
  DatumError datum_error{};  // InvalidDatum
  std::uint64_t id = 0;      // DuplicateCardId

  friend bool operator==(const DeckParseError&, const DeckParseError&) = default;
};

// The English text of a parse error, with its line number and details filled in.
std::string deck_parse_error_text(const DeckParseError& error);

enum class DatumSide : std::uint8_t { Prompt, Response };

// "prompt" or "response".
std::string_view datum_side_text(DatumSide side);

// A datum's text holds a line that would read back as a separator or terminator.
struct DeckWriteError {
  std::size_t datum_index = 0;  // position in the datum list, from 0
  DatumSide side{};
  std::string separator{};  // "---", "===", "=i=" or "=number="

  friend bool operator==(const DeckWriteError&, const DeckWriteError&) = default;
};

// "datum {index} {side} contains reserved separator line `{separator}`".
std::string deck_write_error_text(const DeckWriteError& error);

// ---- Datums --------------------------------------------------------------------------------------

// A reversible card without id holding the texts exactly as given (not trimmed). Fails with EmptyPrompt
// when the prompt is blank, else with EmptyResponse when the response is.
[[nodiscard]] Result<Datum, DatumError> new_datum(std::string_view prompt, std::string_view response);
// The same, taking over the given texts.
[[nodiscard]] Result<Datum, DatumError> new_datum_owned(std::string prompt, std::string response);

// Takes a deck apart, handing its datums over to the caller.
std::vector<Datum> into_deck_datums(Deck&& deck);

// ---- Reading and writing -------------------------------------------------------------------------

// Reads a whole deck file (already decoded as UTF-8). Returns the deck, or the first error in file
// order; nothing of a partly read deck is returned. One linear pass over the text; never fails other
// than by a DeckParseError, whatever the input.
[[nodiscard]] Result<Deck, DeckParseError> parse_deck(std::string_view text);

// The whole file text of a deck, LF line ends, no byte-order mark. A header is written when
// `has_metadata_header` is set, when a datum is non-reversible, or when the first prompt line would
// otherwise read back as the header. Fails, producing no text, when a datum's text holds a reserved line.
[[nodiscard]] Result<std::string, DeckWriteError> write_deck(const DeckMetadata& metadata,
                                                             bool has_metadata_header,
                                                             std::span<const Datum> datums);
[[nodiscard]] Result<std::string, DeckWriteError> serialize_deck(const Deck& deck);

// A metadata line cut at its first "=": key and value, both trimmed; views into `line`.
struct MetadataLine {
  std::string_view key;
  std::string_view value;
};

// The key and value of a `key=value` line, or nothing when the line has no "=" or its trimmed key is
// empty or holds anything but a-z, 0-9 and "_". The value may be empty and may hold "=".
std::optional<MetadataLine> split_metadata_line(std::string_view line);

// True for a raw line that ends a response: "===", "=i=", or at least three bytes starting with "=" and
// a digit and ending with "=".
bool is_terminator_like_line(std::string_view line);

// What a terminator line says about the datum it ends.
struct DatumTerminator {
  std::optional<std::uint64_t> id{};
  bool non_reversible = false;

  friend bool operator==(const DatumTerminator&, const DatumTerminator&) = default;
};

// Reads "===", "=i=", "=digits=" or "=digitsi=" (leading zeros allowed). Nothing for any other line,
// including the id 0 and ids past 2^64-1.
std::optional<DatumTerminator> parse_datum_terminator(std::string_view line);

// The first line of `text` that would read back as a separator or terminator ("---", "===", "=i=" or
// another terminator-like line), as typed without its line break; none when the text holds none. A view
// into `text`.
std::optional<std::string_view> first_reserved_line(std::string_view text);

// Fails when `text`, cut into lines as the reader cuts them once the writer has ended it with LF, holds
// a line "---", "===", "=i=" or another terminator-like line; the first such line is named.
[[nodiscard]] Result<void, DeckWriteError> check_reserved_separator_lines(std::string_view text,
                                                                          std::size_t datum_index,
                                                                          DatumSide side);

// ---- Metadata accessors --------------------------------------------------------------------------
// They take a deck or its header alone. Setters and removers mark the header as written. None of them fails.

// A view into the deck's map, valid until the map changes; nothing when the key is absent.
std::optional<std::string_view> get_deck_metadata_value(const DeckHeader& deck, std::string_view key);
// Inserts or replaces; the caller passes a valid key and a single-line, trimmed value.
void set_deck_metadata_value(DeckHeader& deck, std::string_view key, std::string_view value);
void remove_deck_metadata_value(DeckHeader& deck, std::string_view key);

// `next_card_id`, trimmed, as a decimal number ("+" allowed); nothing when missing, empty, not all
// digits, overflowing or 0.
std::optional<std::uint64_t> get_deck_next_card_id(const DeckHeader& deck);
// Stores `next_id` when the current value is missing or lower; true when it did.
bool raise_deck_next_card_id(DeckHeader& deck, std::uint64_t next_id);

// `deck_uuid` through parse_uuid: the canonical lower-case text, or nothing when missing or not a UUID.
std::optional<std::string> get_deck_uuid(const DeckHeader& deck);
// Stores a UUID's canonical text (as parse_uuid gives it) under `deck_uuid`.
void set_deck_uuid(DeckHeader& deck, std::string_view canonical_uuid);
// The display form of a deck UUID: its canonical text.
std::string format_deck_uuid(std::string_view canonical_uuid);

// `visibility` compared exactly with "public" and "unlisted"; anything else gives Private.
DeckVisibility get_deck_visibility(const DeckHeader& deck);
void set_deck_visibility(DeckHeader& deck, DeckVisibility visibility);

// True when `audio_generation`, trimmed, is "disabled" in any ASCII case.
bool is_deck_audio_generation_disabled(const DeckHeader& deck);
// True stores "disabled"; false removes the key.
void set_deck_audio_generation_disabled(DeckHeader& deck, bool disabled);

}  // namespace brelin
