/*
 * Reads and writes the text form of a deck: an optional metadata header, then datums made of a
 * prompt, "---", a response and a terminator line. Reading is a single pass of DeckReader over
 * lines cut by LineReader, and the first error ends it without a deck. Writing first checks each
 * side for lines that would read back as separators, then builds the whole text. Both directions
 * share is_terminator_like_line and split_metadata_line, so a change to either must suit the
 * reader and the writer. The metadata accessors work on the parsed header alone and mark it
 * present whenever they change it.
 */
#include "engine/deck_format.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "common/numbers.h"
#include "common/text.h"
#include "engine/deck_uuid.h"

namespace brelin {
namespace {

constexpr std::string_view kVersionKey = "deck_version";
constexpr std::string_view kSupportedVersion = "2";
constexpr std::string_view kMetadataEnd = ":::";
constexpr std::string_view kPromptSeparator = "---";
constexpr std::string_view kPlainTerminator = "===";
constexpr std::string_view kNonReversibleTerminator = "=i=";

constexpr std::string_view kNextCardIdKey = "next_card_id";
constexpr std::string_view kDeckUuidKey = "deck_uuid";
constexpr std::string_view kVisibilityKey = "visibility";
constexpr std::string_view kAudioGenerationKey = "audio_generation";
constexpr std::string_view kAudioGenerationDisabled = "disabled";

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Capitals are not key characters, so a line such as "Visibility=public" is no metadata line.
bool is_metadata_key_char(char c) { return (c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '_'; }

// ---- Lines ---------------------------------------------------------------------------------------

struct Line {
  std::string_view text;
  std::size_t number;  // 1-based
};

// Hands out the physical lines of a text one by one, cut the way split_lf_lines cuts them.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  // A line feed at the very end opens no further line: "a\n" gives one line, "a\n\n" gives "a" and
  // an empty one.
  std::optional<Line> next() {
    if (offset_ >= text_.size()) return std::nullopt;
    const std::size_t line_feed = text_.find('\n', offset_);
    const std::size_t end = line_feed == std::string_view::npos ? text_.size() : line_feed;
    std::size_t content_end = end;
    // A CR is dropped only as part of CR LF; on a last line without LF it stays in the text. The
    // comparison with offset_ keeps an empty first line from reading before the start of the text.
    if (line_feed != std::string_view::npos && content_end > offset_ && text_[content_end - 1] == '\r') {
      --content_end;
    }
    const Line line{text_.substr(offset_, content_end - offset_), ++number_};
    offset_ = line_feed == std::string_view::npos ? text_.size() : line_feed + 1;
    return line;
  }

  // Skipped blank lines still count, so the number of the line returned is its true place in the
  // text.
  std::optional<Line> next_non_blank() {
    for (auto line = next(); line; line = next()) {
      if (!is_blank(line->text)) return line;
    }
    return std::nullopt;
  }

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
  std::size_t number_ = 0;
};

// The lines joined with LF, without the blank lines at either end.
std::string join_side_lines(std::span<const std::string_view> lines) {
  // Blank lines between the first and last text lines are kept, since they belong to the side. A
  // side of blank lines alone gives an empty string, which read_datum then reports.
  auto first = lines.begin();
  auto last = lines.end();
  while (first != last && is_blank(*first)) ++first;
  while (last != first && is_blank(*(last - 1))) --last;
  std::size_t size = 0;
  // One extra byte a line covers the LF between lines; the total is one more than needed.
  for (auto it = first; it != last; ++it) size += it->size() + 1;
  std::string joined;
  joined.reserve(size);
  for (auto it = first; it != last; ++it) {
    if (it != first) joined.push_back('\n');
    joined.append(*it);
  }
  return joined;
}

// ---- Reading -------------------------------------------------------------------------------------

DeckParseError parse_error(DeckParseErrorKind kind, std::size_t line) { return {.kind = kind, .line = line}; }

// Reads one deck and is then spent, since read() moves the deck out. The two sides of a datum pass
// through the same side_lines_, and the lines are views into the input, which must stay alive
// until read() returns.
class DeckReader {
 public:
  explicit DeckReader(std::string_view text) : lines_(text) {}

  // Text that is empty or blank gives an empty deck without a header, not an error.
  Result<Deck, DeckParseError> read() {
    auto start = lines_.next_non_blank();
    if (!start) return std::move(deck_);
    // Only the first non-blank line can open a header. Any other "key=value" line there, such as
    // "visibility=public", begins the first prompt, and a deck_version line further down is plain
    // prompt or response text.
    if (const auto first = split_metadata_line(start->text); first && first->key == kVersionKey) {
      if (auto header = read_header(*start, first->value); !header) return Err{std::move(header.error())};
      start = lines_.next_non_blank();
    }
    for (; start; start = lines_.next_non_blank()) {
      if (auto datum = read_datum(*start); !datum) return Err{std::move(datum.error())};
    }
    return std::move(deck_);
  }

 private:
  // Reads the entries after the version line `start` up to ":::".
  Result<void, DeckParseError> read_header(const Line& start, std::string_view version) {
    if (version != kSupportedVersion) {
      DeckParseError error = parse_error(DeckParseErrorKind::UnsupportedDeckVersion, start.number);
      error.version = std::string(version);
      return Err{std::move(error)};
    }
    deck_.has_metadata_header = true;
    // The header is read line by line with next(), so that blank lines between entries can be
    // skipped while numbering stays right.
    for (auto line = lines_.next(); line; line = lines_.next()) {
      if (is_blank(line->text)) continue;
      // The end mark may have white space around it, unlike "---" and the terminators, which must
      // match the whole line exactly.
      if (trim_white_space(line->text) == kMetadataEnd) return Ok{};
      const auto entry = split_metadata_line(line->text);
      if (!entry) return Err{parse_error(DeckParseErrorKind::InvalidMetadataLine, line->number)};
      // The version is checked by name because it is never stored in the metadata, so contains()
      // would not notice a second one.
      if (entry->key == kVersionKey || deck_.metadata.contains(entry->key)) {
        DeckParseError error = parse_error(DeckParseErrorKind::DuplicateMetadataKey, line->number);
        error.key = std::string(entry->key);
        return Err{std::move(error)};
      }
      deck_.metadata.emplace(std::string(entry->key), std::string(entry->value));
    }
    // The input ended inside the header; the error names the version line, where the open header
    // began.
    return Err{parse_error(DeckParseErrorKind::MissingMetadataEnd, start.number)};
  }

  // Reads one datum whose first non-blank line is `start` and appends it to the deck.
  Result<void, DeckParseError> read_datum(const Line& start) {
    // The prompt must be joined into its own string before the response is read, because
    // read_response_lines clears side_lines_.
    if (auto found = read_prompt_lines(start); !found) return found;
    std::string prompt = join_side_lines(side_lines_);

    auto terminator = read_response_lines();
    if (!terminator) return Err{std::move(terminator.error())};
    std::string response = join_side_lines(side_lines_);

    // Emptiness is judged once both sides are read, so a missing or misplaced "---" is reported
    // first. An empty side in turn is reported before a malformed terminator. A datum whose first
    // line is "---" gets here with an empty prompt.
    if (prompt.empty()) return invalid_datum(start, DatumError::EmptyPrompt);
    if (response.empty()) return invalid_datum(start, DatumError::EmptyResponse);

    Datum datum{.prompt = std::move(prompt), .response = std::move(response)};
    // The last datum may end with the input instead of a terminator; it then has no id and is not
    // marked non-reversible.
    if (*terminator) {
      auto read = read_terminator(**terminator);
      if (!read) return Err{std::move(read.error())};
      datum.id = read->id;
      datum.non_reversible = read->non_reversible;
    }
    deck_.datums.push_back(std::move(datum));
    return Ok{};
  }

  // Collects the prompt's lines into side_lines_ and consumes the "---" after them.
  Result<void, DeckParseError> read_prompt_lines(const Line& start) {
    side_lines_.clear();
    // The loop begins with the line the caller has already taken from the reader, which may itself
    // be the separator.
    for (std::optional<Line> line = start; line; line = lines_.next()) {
      if (line->text == kPromptSeparator) return Ok{};
      // A terminator before any "---" means the separator was forgotten. Stopping here reports
      // this prompt, rather than running on into the next datum and taking its "---".
      if (is_terminator_like_line(line->text)) break;
      side_lines_.push_back(line->text);
    }
    return Err{parse_error(DeckParseErrorKind::MissingPromptSeparator, start.number)};
  }

  // Collects the response's lines into side_lines_; gives the terminator line after them, or nothing when
  // the input ends first.
  Result<std::optional<Line>, DeckParseError> read_response_lines() {
    side_lines_.clear();
    for (auto line = lines_.next(); line; line = lines_.next()) {
      if (line->text == kPromptSeparator) {
        return Err{parse_error(DeckParseErrorKind::UnexpectedPromptSeparator, line->number)};
      }
      // A line that only resembles a terminator, such as "=12x=", also ends the response. It is
      // left to read_terminator to refuse, so a mistyped id becomes an error instead of silently
      // joining the response.
      if (is_terminator_like_line(line->text)) return line;
      side_lines_.push_back(line->text);
    }
    return std::optional<Line>{};
  }

  // Turns the line into id and flag, and keeps ids unique across the deck. The flag does not count
  // for uniqueness: "=7=" and "=7i=" clash because both carry id 7. Datums without an id are not
  // compared.
  Result<DatumTerminator, DeckParseError> read_terminator(const Line& line) {
    const auto terminator = parse_datum_terminator(line.text);
    if (!terminator) {
      DeckParseError error = parse_error(DeckParseErrorKind::InvalidDatumSeparator, line.number);
      error.text = std::string(line.text);
      return Err{std::move(error)};
    }
    if (terminator->id && !card_ids_.insert(*terminator->id).second) {
      DeckParseError error = parse_error(DeckParseErrorKind::DuplicateCardId, line.number);
      error.id = *terminator->id;
      return Err{std::move(error)};
    }
    return *terminator;
  }

  // The line reported is the first non-blank line of the datum, not the place where the empty side
  // lies.
  static Result<void, DeckParseError> invalid_datum(const Line& start, DatumError datum_error) {
    DeckParseError error = parse_error(DeckParseErrorKind::InvalidDatum, start.number);
    error.datum_error = datum_error;
    return Err{std::move(error)};
  }

  LineReader lines_;
  Deck deck_;
  std::vector<std::string_view> side_lines_;  // reused for every side, so a datum costs no line vector
  std::unordered_set<std::uint64_t> card_ids_;
};

// ---- Writing -------------------------------------------------------------------------------------

// The reserved line a text line would read back as, if any.
std::optional<std::string_view> reserved_separator_name(std::string_view line) {
  // The three fixed separators are returned as they stand, as a view into the caller's line.
  // Anything else shaped like a numbered terminator, "=7=" or "=12x=", gets the general name
  // "=number=".
  if (line == kPromptSeparator || line == kPlainTerminator || line == kNonReversibleTerminator) return line;
  if (is_terminator_like_line(line)) return "=number=";
  return std::nullopt;
}

// A header-less deck whose first prompt line looks like the version line would read back as a header.
bool first_prompt_reads_as_header(std::span<const Datum> datums) {
  // Skips leading blank lines just as DeckReader::read does before it looks for a version line. A
  // first prompt of "deck_version=2" therefore forces a real header in front of it, after which
  // the reader takes the line as prompt text.
  if (datums.empty()) return false;
  LineReader lines(datums.front().prompt);
  const auto first = lines.next_non_blank();
  if (!first) return false;
  const auto entry = split_metadata_line(first->text);
  return entry && entry->key == kVersionKey;
}

// Any one of the three grounds is enough. With no metadata entries the header is just the version
// line and ":::".
bool needs_header(bool has_metadata_header, std::span<const Datum> datums) {
  return has_metadata_header ||
         std::any_of(datums.begin(), datums.end(), [](const Datum& d) { return d.non_reversible; }) ||
         first_prompt_reads_as_header(datums);
}

void append_header(std::string& out, const DeckMetadata& metadata) {
  out.append(kVersionKey).append("=").append(kSupportedVersion).push_back('\n');
  for (const auto& [key, value] : metadata) {
    if (key == kVersionKey) continue;  // the version line above is the only one
    out.append(key).append("=").append(value).push_back('\n');
  }
  out.append(kMetadataEnd).push_back('\n');
}

// The middle "=" is written only when there is neither id nor flag. Id 7 gives "=7=", id 7
// non-reversible "=7i=", the flag alone "=i=", and neither "===".
void append_terminator(std::string& out, const Datum& datum) {
  out.push_back('=');
  if (datum.id) out.append(std::to_string(*datum.id));
  if (datum.non_reversible) out.push_back('i');
  if (!datum.id && !datum.non_reversible) out.push_back('=');
  out.push_back('=');
}

// An upper bound, so the reserved text need not grow. Each metadata entry adds two bytes, for "="
// and LF. Around a datum's two sides come at most 31 bytes: 5 for the "---" line with its breaks,
// 23 for a terminator with a 20-digit id and "i", and 3 line feeds. The fixed header takes 20 of
// the first 32.
std::size_t estimated_size(const DeckMetadata& metadata, std::span<const Datum> datums) {
  std::size_t size = 32;
  for (const auto& [key, value] : metadata) size += key.size() + value.size() + 2;
  for (const Datum& datum : datums) size += datum.prompt.size() + datum.response.size() + 32;
  return size;
}

}  // namespace

// ---- Texts ---------------------------------------------------------------------------------------

std::string_view deck_visibility_text(DeckVisibility visibility) {
  // Private leaves the switch and shares the final return, which also answers for a value outside
  // the enumerators.
  switch (visibility) {
    case DeckVisibility::Public:
      return "public";
    case DeckVisibility::Unlisted:
      return "unlisted";
    case DeckVisibility::Private:
      break;
  }
  return "private";
}

std::string_view datum_error_text(DatumError error) {
  return error == DatumError::EmptyPrompt ? "datum prompt must not be empty"
                                          : "datum response must not be empty";
}

std::string_view datum_error_name(DatumError error) {
  return error == DatumError::EmptyPrompt ? "EmptyPrompt" : "EmptyResponse";
}

// Which extra field of the error is read depends on its kind: version, key, text, id or
// datum_error. The line is the offending line itself, or the start of the header, prompt or datum
// where something is missing or empty.
std::string deck_parse_error_text(const DeckParseError& error) {
  const std::string line = std::to_string(error.line);
  switch (error.kind) {
    case DeckParseErrorKind::UnsupportedDeckVersion:
      return "unsupported deck version `" + error.version + "` on line " + line + "; expected `2`";
    case DeckParseErrorKind::MissingMetadataEnd:
      return "expected `:::` after metadata starting on line " + line;
    case DeckParseErrorKind::InvalidMetadataLine:
      return "invalid metadata line " + line + "; expected `key=value`";
    case DeckParseErrorKind::DuplicateMetadataKey:
      return "duplicate metadata key `" + error.key + "` on line " + line;
    case DeckParseErrorKind::InvalidDatumSeparator:
      return "invalid datum separator `" + error.text + "` on line " + line +
             "; expected `=number=`, `=numberi=`, or `=i=`";
    case DeckParseErrorKind::MissingPromptSeparator:
      return "expected `---` after prompt starting on line " + line;
    case DeckParseErrorKind::UnexpectedPromptSeparator:
      return "unexpected `---` on line " + line + "; expected response text or `===`";
    case DeckParseErrorKind::InvalidDatum:
      return "invalid datum starting on line " + line + ": " +
             std::string(datum_error_text(error.datum_error));
    case DeckParseErrorKind::DuplicateCardId:
      return "duplicate card id " + std::to_string(error.id) + " on line " + line;
  }
  return {};
}

std::string_view datum_side_text(DatumSide side) { return side == DatumSide::Prompt ? "prompt" : "response"; }

// The datum index is printed as write_deck counts it, from zero.
std::string deck_write_error_text(const DeckWriteError& error) {
  return "datum " + std::to_string(error.datum_index) + " " + std::string(datum_side_text(error.side)) +
         " contains reserved separator line `" + error.separator + "`";
}

// ---- Datums --------------------------------------------------------------------------------------

Result<Datum, DatumError> new_datum(std::string_view prompt, std::string_view response) {
  return new_datum_owned(std::string(prompt), std::string(response));
}

// The sides are tested for blankness but stored untrimmed, and reserved separator lines are not
// looked for here; write_deck refuses those.
Result<Datum, DatumError> new_datum_owned(std::string prompt, std::string response) {
  if (is_blank(prompt)) return Err{DatumError::EmptyPrompt};
  if (is_blank(response)) return Err{DatumError::EmptyResponse};
  return Datum{.prompt = std::move(prompt), .response = std::move(response)};
}

std::vector<Datum> into_deck_datums(Deck&& deck) { return std::move(deck.datums); }

// ---- Reading and writing -------------------------------------------------------------------------

Result<Deck, DeckParseError> parse_deck(std::string_view text) { return DeckReader(text).read(); }

// Checks both sides of each datum before the first byte is written, so a failure gives no partial
// text. The first offending datum is reported, its prompt before its response.
Result<std::string, DeckWriteError> write_deck(const DeckMetadata& metadata, bool has_metadata_header,
                                               std::span<const Datum> datums) {
  for (std::size_t index = 0; index < datums.size(); ++index) {
    if (auto checked = check_reserved_separator_lines(datums[index].prompt, index, DatumSide::Prompt);
        !checked) {
      return Err{std::move(checked.error())};
    }
    if (auto checked = check_reserved_separator_lines(datums[index].response, index, DatumSide::Response);
        !checked) {
      return Err{std::move(checked.error())};
    }
  }

  std::string out;
  out.reserve(estimated_size(metadata, datums));
  // A blank line sets the header off from the first datum, and another separates one datum from
  // the next. The reader skips both.
  if (needs_header(has_metadata_header, datums)) {
    append_header(out, metadata);
    if (!datums.empty()) out.push_back('\n');
  }
  for (std::size_t index = 0; index < datums.size(); ++index) {
    const Datum& datum = datums[index];
    if (index > 0) out.push_back('\n');
    // A datum "a" / "b" with id 7 becomes the lines "a", "---", "b" and "=7=".
    out.append(datum.prompt).append("\n---\n").append(datum.response).push_back('\n');
    append_terminator(out, datum);
    out.push_back('\n');
  }
  return out;
}

Result<std::string, DeckWriteError> serialize_deck(const Deck& deck) {
  return write_deck(deck.metadata, deck.has_metadata_header, deck.datums);
}

// Splits at the first "=", so "a=b=c" gives key "a" and value "b=c". The value may be empty, the
// key may not, which also rules out terminators such as "=7=". Both results are views into the
// line.
std::optional<MetadataLine> split_metadata_line(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = trim_white_space(line.substr(0, equals));
  if (key.empty() || !std::all_of(key.begin(), key.end(), is_metadata_key_char)) return std::nullopt;
  return MetadataLine{key, trim_white_space(line.substr(equals + 1))};
}

// Deliberately wider than parse_datum_terminator: it asks only for a digit after the opening "="
// and an "=" at the end. The length test comes first because line[1] does not exist in a line of
// one character.
bool is_terminator_like_line(std::string_view line) {
  if (line == kPlainTerminator || line == kNonReversibleTerminator) return true;
  return line.size() >= 3 && line.front() == '=' && line.back() == '=' && is_ascii_digit(line[1]);
}

// The two fixed forms are matched first, since "=i=" would leave no digits to parse below. For
// "=12i=" the inner part is "12i"; taking off the "i" leaves 12 and sets the flag. Id 0 is
// refused, as is any number parse_decimal_u64 does not accept.
std::optional<DatumTerminator> parse_datum_terminator(std::string_view line) {
  if (line == kPlainTerminator) return DatumTerminator{};
  if (line == kNonReversibleTerminator) return DatumTerminator{.non_reversible = true};
  if (line.size() < 3 || line.front() != '=' || line.back() != '=') return std::nullopt;
  std::string_view digits = line.substr(1, line.size() - 2);
  const bool non_reversible = digits.ends_with('i');
  if (non_reversible) digits.remove_suffix(1);
  const auto id = parse_decimal_u64(digits);
  if (!id || *id == 0) return std::nullopt;
  return DatumTerminator{.id = *id, .non_reversible = non_reversible};
}

// Cuts the text with the same LineReader the deck is read with, so it sees lines as a later
// reading will. The result is a view into `text`.
std::optional<std::string_view> first_reserved_line(std::string_view text) {
  LineReader lines(text);
  for (auto line = lines.next(); line; line = lines.next()) {
    std::string_view content = line->text;
    // The writer ends the text with LF, so a CR closing the text is read back as part of that line break.
    if (content.data() + content.size() == text.data() + text.size() && content.ends_with('\r')) {
      content.remove_suffix(1);
    }
    if (reserved_separator_name(content)) return content;
  }
  return std::nullopt;
}

Result<void, DeckWriteError> check_reserved_separator_lines(std::string_view text, std::size_t datum_index,
                                                            DatumSide side) {
  if (const auto line = first_reserved_line(text)) {
    // The name can be dereferenced because first_reserved_line returns only lines for which
    // reserved_separator_name gave one.
    return Err{DeckWriteError{datum_index, side, std::string(*reserved_separator_name(*line))}};
  }
  return Ok{};
}

// ---- Metadata accessors --------------------------------------------------------------------------

std::optional<std::string_view> get_deck_metadata_value(const DeckHeader& deck, std::string_view key) {
  // The view points into the deck's own metadata and is good only until that entry is changed or
  // removed.
  const auto found = deck.metadata.find(key);
  if (found == deck.metadata.end()) return std::nullopt;
  return std::string_view(found->second);
}

// Marking the header present makes write_deck write the entry even in a deck that was read without
// one.
void set_deck_metadata_value(DeckHeader& deck, std::string_view key, std::string_view value) {
  deck.metadata.insert_or_assign(std::string(key), std::string(value));
  deck.has_metadata_header = true;
}

// The header counts as present afterwards even if the key was not there.
void remove_deck_metadata_value(DeckHeader& deck, std::string_view key) {
  if (const auto found = deck.metadata.find(key); found != deck.metadata.end()) deck.metadata.erase(found);
  deck.has_metadata_header = true;
}

// A missing value, zero and an unreadable number all give nothing, so callers need not tell them
// apart. A leading plus sign is accepted here, though not in a terminator's id.
std::optional<std::uint64_t> get_deck_next_card_id(const DeckHeader& deck) {
  const auto value = get_deck_metadata_value(deck, kNextCardIdKey);
  if (!value) return std::nullopt;
  const auto id = parse_decimal_u64(trim_white_space(*value), PlusSign::Accepted);
  if (!id || *id == 0) return std::nullopt;
  return id;
}

// The stored id only goes up, and the result says whether the deck changed. With 12 stored, 10 or
// 12 changes nothing and gives false, while 15 is stored and gives true. A missing or unreadable
// value is replaced.
bool raise_deck_next_card_id(DeckHeader& deck, std::uint64_t next_id) {
  const auto current = get_deck_next_card_id(deck);
  if (current && *current >= next_id) return false;
  set_deck_metadata_value(deck, kNextCardIdKey, std::to_string(next_id));
  return true;
}

// A stored value that parse_uuid refuses counts as no uuid; the entry itself stays in the
// metadata.
std::optional<std::string> get_deck_uuid(const DeckHeader& deck) {
  const auto value = get_deck_metadata_value(deck, kDeckUuidKey);
  if (!value) return std::nullopt;
  auto uuid = parse_uuid(*value);
  if (!uuid) return std::nullopt;
  return std::move(*uuid);
}

// The text is stored without a check, so the caller must pass the canonical form.
void set_deck_uuid(DeckHeader& deck, std::string_view canonical_uuid) {
  set_deck_metadata_value(deck, kDeckUuidKey, canonical_uuid);
}

std::string format_deck_uuid(std::string_view canonical_uuid) { return std::string(canonical_uuid); }

// The comparison is exact, including case. A missing entry or an unknown word such as "Public"
// gives Private, so a deck is never shown more widely than it plainly asks for.
DeckVisibility get_deck_visibility(const DeckHeader& deck) {
  const auto value = get_deck_metadata_value(deck, kVisibilityKey);
  if (value == "public") return DeckVisibility::Public;
  if (value == "unlisted") return DeckVisibility::Unlisted;
  return DeckVisibility::Private;
}

void set_deck_visibility(DeckHeader& deck, DeckVisibility visibility) {
  set_deck_metadata_value(deck, kVisibilityKey, deck_visibility_text(visibility));
}

// More lenient than the visibility: white space and ASCII case are ignored, so " Disabled "
// counts. Any other value leaves audio generation on.
bool is_deck_audio_generation_disabled(const DeckHeader& deck) {
  const auto value = get_deck_metadata_value(deck, kAudioGenerationKey);
  if (!value) return false;
  const std::string_view trimmed = trim_white_space(*value);
  return std::equal(trimmed.begin(), trimmed.end(), kAudioGenerationDisabled.begin(),
                    kAudioGenerationDisabled.end(), [](char a, char b) {
                      const auto lower = [](char c) {
                        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
                      };
                      // Only the stored value is lowered, so the constant compared with must
                      // itself be lower case.
                      return lower(a) == b;
                    });
}

// Enabling removes the entry instead of writing another word, because absence already means
// enabled. Either way the deck has a header afterwards.
void set_deck_audio_generation_disabled(DeckHeader& deck, bool disabled) {
  if (disabled) {
    set_deck_metadata_value(deck, kAudioGenerationKey, kAudioGenerationDisabled);
  } else {
    remove_deck_metadata_value(deck, kAudioGenerationKey);
  }
}

}  // namespace brelin
