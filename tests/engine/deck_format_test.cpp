/*
 * Checks the deck text format in both directions, together with the line helpers and metadata
 * accessors built around it. Text goes through parse_deck into a header plus cards, decks go back
 * through serialize_deck, and many tests join the two to prove that what was written reads back
 * equal. Tests that expect success use the helpers parsed and written, which record a failure and
 * carry on with an empty value; tests that expect an error call the library directly so they can
 * inspect it. Two tests build their input from seeded random pieces, and each test makes its own
 * decks, so the tests can run in any order.
 */
#include "engine/deck_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "test_support/test_cards.h"

namespace brelin {

// Readable failures for card comparisons.
void PrintTo(const Datum& datum, std::ostream* out) {
  *out << "{id=" << (datum.id ? std::to_string(*datum.id) : "none") << " prompt=\"" << datum.prompt
       << "\" response=\"" << datum.response << "\"" << (datum.non_reversible ? " non-reversible" : "")
       << "}";
}

namespace {

using test::card;

// The parsed deck, failing the test with the error text when the text does not parse.
Deck parsed(std::string_view text) {
  // A fatal ASSERT_* needs a void function, so this one records a failure and goes on. The message
  // after << is evaluated only when the check fails, which keeps error() from being called on a
  // deck that parsed.
  auto deck = parse_deck(text);
  EXPECT_TRUE(deck) << deck_parse_error_text(deck.error());
  // After a failed parse the caller gets an empty deck, so a test that indexes datums must first
  // assert their count.
  return deck ? std::move(*deck) : Deck{};
}

// An empty string is also the correct output for an empty deck, so the recorded failure is what
// tells a refused write apart from it.
std::string written(const Deck& deck) {
  auto text = serialize_deck(deck);
  EXPECT_TRUE(text) << deck_write_error_text(text.error());
  return text ? std::move(*text) : std::string();
}

Deck deck_of(std::vector<Datum> datums, DeckHeader header = {}) {
  Deck deck;
  // Deck derives from DeckHeader, and assigning through the base reference replaces the header
  // part while leaving the cards alone. This lets callers pass a header with designated
  // initializers and the cards separately.
  static_cast<DeckHeader&>(deck) = std::move(header);
  deck.datums = std::move(datums);
  return deck;
}

// The input is already in the exact form the writer produces, with a blank line after `:::`, the
// id in the closing line and a final line feed. That is why the output can be compared with the
// input byte for byte.
TEST(DeckFile, ReadsAndWritesBackTheHeaderAndAnIdentifiedCard) {
  const std::string text = "deck_version=2\ntitle=A\n:::\n\nQ\n---\nA\n=7=\n";
  const Deck deck = parsed(text);
  EXPECT_TRUE(deck.has_metadata_header);
  EXPECT_EQ(deck.metadata, (DeckMetadata{{"title", "A"}}));
  EXPECT_EQ(deck.datums, std::vector<Datum>{card("Q", "A", 7)});
  EXPECT_EQ(written(deck), text);
}

TEST(DeckFile, HeaderIsRecognisedOnlyByATrimmedVersionLineFirst) {
  // Blank lines before the version line are skipped, and spaces around key and value are trimmed,
  // while the space inside `A b` stays.
  const Deck spaced = parsed("\n  \ndeck_version = 2 \n title = A b \n:::\nQ\n---\nA\n");
  EXPECT_TRUE(spaced.has_metadata_header);
  EXPECT_EQ(spaced.metadata, (DeckMetadata{{"title", "A b"}}));

  // Without a version line in front, `title=A` is not metadata but the first line of a prompt.
  const Deck title_first = parsed("title=A\n---\nB\n");
  EXPECT_FALSE(title_first.has_metadata_header);
  EXPECT_EQ(title_first.datums, std::vector<Datum>{card("title=A", "B")});

  // A byte-order mark is an ordinary character, so the header lines become prompt text.
  const Deck with_bom = parsed(
      "\xEF\xBB\xBF"
      "deck_version=2\ntitle=A\n:::\n\nQ\n---\nA\n");
  EXPECT_FALSE(with_bom.has_metadata_header);
  EXPECT_TRUE(with_bom.metadata.empty());
  // Once the first line is not a version line, everything up to `---` belongs to the prompt,
  // including `:::` and the blank line inside it.
  EXPECT_EQ(with_bom.datums, std::vector<Datum>{card("\xEF\xBB\xBF"
                                                     "deck_version=2\ntitle=A\n:::\n\nQ",
                                                     "A")});
}

TEST(DeckFile, EmptyAndBlankTextsAreEmptyDecks) {
  // The last text contains U+3000, the ideographic space, so blankness covers more than ASCII
  // whitespace.
  for (std::string_view text : {"", "\n\n", " \t\r\n\xE3\x80\x80\n"}) {
    const Deck deck = parsed(text);
    EXPECT_EQ(deck, Deck{}) << "text: " << text;
  }
  // A header closed by `:::` at the very end, without a line feed, is complete. Only the card
  // count is compared, because this deck has a header and so differs from Deck{}.
  EXPECT_EQ(parsed("deck_version=2\n:::").datums.size(), 0u);
}

TEST(DeckFile, TerminatorsGiveIdsAndReversibility) {
  // Ids are judged by value and not by digit count: `=007i=` gives 7, a long run of zeros before a
  // 1 gives 1, and the largest accepted id is the maximum of a 64-bit unsigned integer.
  const struct {
    std::string_view terminator;
    std::optional<std::uint64_t> id;
    bool non_reversible;
  } cases[] = {
      {"===", std::nullopt, false},
      {"=i=", std::nullopt, true},
      {"=12=", 12, false},
      {"=007i=", 7, true},
      {"=18446744073709551615=", 18446744073709551615ULL, false},
      {"=000000000000000000000000001=", 1, false},
      {"", std::nullopt, false},  // response runs to the end of the file
  };
  for (const auto& row : cases) {
    std::string text = "Q\n---\nA\n";
    // For the empty terminator no line is added at all, so the text stops after `A` and its line
    // feed.
    if (!row.terminator.empty()) text.append(row.terminator).append("\n");
    const Deck deck = parsed(text);
    EXPECT_EQ(deck.datums, std::vector<Datum>{card("Q", "A", row.id, row.non_reversible)})
        << "terminator: " << row.terminator;
  }
}

TEST(DeckFile, LinesThatOnlyLookLikeTerminatorsAreResponseText) {
  // Terminator lines are matched without trimming, so one space before or after `===` turns the
  // line into text. After the opening `=`, a letter other than the lone `i`, or a space, also
  // makes it text, whereas a digit there leads to an error when the rest is malformed.
  const Deck deck = parsed("Q\n---\n=a=\n= 1=\n=== \n ===\n==\n=\n");
  EXPECT_EQ(deck.datums, std::vector<Datum>{card("Q", "=a=\n= 1=\n=== \n ===\n==\n=")});
}

TEST(DeckFile, SidesLoseOuterBlankLinesButKeepInnerOnesAndTheirLineText) {
  const Deck deck =
      parsed("\r\n \r\n  Q1 \r\n\r\nQ2\r\n \r\n---\r\n\r\nA1\r\n\t\r\n A2\r\n\r\n===\r\n\n\nQ\r\r\n---\nA\r");
  // Fatal, because the checks below index both cards.
  ASSERT_EQ(deck.datums.size(), 2u);
  EXPECT_EQ(deck.datums[0].prompt, "  Q1 \n\nQ2");
  EXPECT_EQ(deck.datums[0].response, "A1\n\t\n A2");
  // Only a CR right before LF belongs to the line break.
  EXPECT_EQ(deck.datums[1].prompt, "Q\r");
  EXPECT_EQ(deck.datums[1].response, "A\r");
}

TEST(DeckFile, ParseErrorsNameTheirLineAndDetail) {
  const struct {
    std::string_view text;
    DeckParseErrorKind kind;
    std::string_view message;
  } cases[] = {
      {"deck_version=02\n:::\n", DeckParseErrorKind::UnsupportedDeckVersion,
       "unsupported deck version `02` on line 1; expected `2`"},
      {"\ndeck_version=\n:::\n", DeckParseErrorKind::UnsupportedDeckVersion,
       "unsupported deck version `` on line 2; expected `2`"},
      {"\ndeck_version=2\ntitle=A\n\nQ\n---\nA\n", DeckParseErrorKind::InvalidMetadataLine,
       "invalid metadata line 5; expected `key=value`"},
      {"deck_version=2\nTitle=A\n:::\n", DeckParseErrorKind::InvalidMetadataLine,
       "invalid metadata line 2; expected `key=value`"},
      {"deck_version=2\n\ntitle=A\n", DeckParseErrorKind::MissingMetadataEnd,
       "expected `:::` after metadata starting on line 1"},
      {"deck_version=2\ndeck_version=2\n:::\n", DeckParseErrorKind::DuplicateMetadataKey,
       "duplicate metadata key `deck_version` on line 2"},
      {"deck_version=2\na=1\na = 2\n:::\n", DeckParseErrorKind::DuplicateMetadataKey,
       "duplicate metadata key `a` on line 3"},
      {"Q\n---\nA\n=0=\n", DeckParseErrorKind::InvalidDatumSeparator,
       "invalid datum separator `=0=` on line 4; expected `=number=`, `=numberi=`, or `=i=`"},
      {"Q\n---\nA\n=12a=\n", DeckParseErrorKind::InvalidDatumSeparator,
       "invalid datum separator `=12a=` on line 4; expected `=number=`, `=numberi=`, or `=i=`"},
      {"Q\n---\nA\n=1 2=\n", DeckParseErrorKind::InvalidDatumSeparator,
       "invalid datum separator `=1 2=` on line 4; expected `=number=`, `=numberi=`, or `=i=`"},
      {"Q\n---\nA\n=18446744073709551616=\n", DeckParseErrorKind::InvalidDatumSeparator,
       "invalid datum separator `=18446744073709551616=` on line 4; expected `=number=`, `=numberi=`, or "
       "`=i=`"},
      {"Q\n---\nA\n=123456789012345678901=\n", DeckParseErrorKind::InvalidDatumSeparator,
       "invalid datum separator `=123456789012345678901=` on line 4; expected `=number=`, `=numberi=`, or "
       "`=i=`"},
      {"Q\n---\nA\n=1ii=\n", DeckParseErrorKind::InvalidDatumSeparator,
       "invalid datum separator `=1ii=` on line 4; expected `=number=`, `=numberi=`, or `=i=`"},
      {"\n\nQ\nmore\n===\n", DeckParseErrorKind::MissingPromptSeparator,
       "expected `---` after prompt starting on line 3"},
      {"Q\n---\nA\n===\n\nlonely prompt\n", DeckParseErrorKind::MissingPromptSeparator,
       "expected `---` after prompt starting on line 6"},
      {"===\nQ\n---\nA\n", DeckParseErrorKind::MissingPromptSeparator,
       "expected `---` after prompt starting on line 1"},
      {"Q\n---\nA\n---\nB\n", DeckParseErrorKind::UnexpectedPromptSeparator,
       "unexpected `---` on line 4; expected response text or `===`"},
      {"\n \n---\nA\n", DeckParseErrorKind::InvalidDatum,
       "invalid datum starting on line 3: datum prompt must not be empty"},
      {"Q\n---\n \n\n===\n", DeckParseErrorKind::InvalidDatum,
       "invalid datum starting on line 1: datum response must not be empty"},
      {"Q\n---\n=5=\n", DeckParseErrorKind::InvalidDatum,
       "invalid datum starting on line 1: datum response must not be empty"},
      {"Q\n---\nA\n=5=\n\nR\n---\nB\n=05i=\n", DeckParseErrorKind::DuplicateCardId,
       "duplicate card id 5 on line 9"},
  };
  for (const auto& row : cases) {
    const auto deck = parse_deck(row.text);
    // A row that parses by mistake has no error to read, so the test stops here before error() is
    // called.
    ASSERT_FALSE(deck) << "text: " << row.text;
    EXPECT_EQ(deck.error().kind, row.kind) << "text: " << row.text;
    EXPECT_EQ(deck_parse_error_text(deck.error()), row.message) << "text: " << row.text;
  }
}

TEST(DeckFile, ParseErrorsCarryTheirDetailFields) {
  // The version is judged as soon as its line is read, so the missing `:::` is not what gets
  // reported.
  const auto version = parse_deck("deck_version=3\n");
  ASSERT_FALSE(version);
  EXPECT_EQ(version.error().version, "3");
  const auto key = parse_deck("deck_version=2\nx=1\nx=2\n:::\n");
  ASSERT_FALSE(key);
  EXPECT_EQ(key.error().key, "x");
  // The input line ends in CRLF, yet the stored text must not contain the CR.
  const auto separator = parse_deck("Q\n---\nA\n=0i=\r\n");
  ASSERT_FALSE(separator);
  EXPECT_EQ(separator.error().text, "=0i=");
  EXPECT_EQ(separator.error().line, 4u);
  // The response is blank up to the end of the text, which counts as empty just as it does before
  // a terminator.
  const auto datum = parse_deck("Q\n---\n\n");
  ASSERT_FALSE(datum);
  EXPECT_EQ(datum.error().datum_error, DatumError::EmptyResponse);
  const auto id = parse_deck("a\n---\nb\n=9=\nc\n---\nd\n=9=\n");
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().id, 9u);
  EXPECT_EQ(id.error().line, 8u);
}

// A header is written when the deck is marked as having one, and also when a card is
// non-reversible, even if the deck is unmarked. Metadata comes out in key order after the version
// line, whatever order it was given in, and a card without an id closes with `===`.
TEST(DeckFile, WritesHeadersOnlyWhenNeeded) {
  const struct {
    std::string_view name;
    Deck deck;
    std::string_view text;
  } cases[] = {
      {"empty", Deck{}, ""},
      {"header without cards", deck_of({}, {.has_metadata_header = true}), "deck_version=2\n:::\n"},
      {"plain cards", deck_of({card("Q", "A"), card("R", "B", 3)}), "Q\n---\nA\n===\n\nR\n---\nB\n=3=\n"},
      {"a non-reversible card", deck_of({card("Q", "A"), card("R", "B", std::nullopt, true)}),
       "deck_version=2\n:::\n\nQ\n---\nA\n===\n\nR\n---\nB\n=i=\n"},
      {"sorted metadata",
       deck_of({card("Q", "A", 12, true)},
               {.metadata = {{"url", "u"}, {"a_b", "x=y"}, {"title", ""}}, .has_metadata_header = true}),
       "deck_version=2\na_b=x=y\ntitle=\nurl=u\n:::\n\nQ\n---\nA\n=12i=\n"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(written(row.deck), row.text) << row.name;
    // Only the cards are compared, because the deck with a non-reversible card gains a header in
    // its text and so reads back with has_metadata_header set.
    EXPECT_EQ(parsed(row.text).datums, row.deck.datums) << row.name;
  }
}

// A first prompt such as `deck_version=2` would be taken for a header if it opened the file, so
// the writer has to keep the reader from doing that. The exact text it uses is left open here;
// what counts is that the metadata stays empty and both cards return. The second card has the same
// prompt to show that the position matters.
TEST(DeckFile, HeaderlessDeckWhoseFirstPromptLooksLikeTheVersionLineStillReadsBack) {
  for (std::string_view prompt :
       {"deck_version=2", "\n deck_version = 2\nmore", "deck_version=3", "deck_version"}) {
    const Deck deck = deck_of({card(std::string(prompt), "A"), card("deck_version=2", "B")});
    const std::string text = written(deck);
    const Deck back = parsed(text);
    EXPECT_EQ(back.metadata, deck.metadata) << text;
    ASSERT_EQ(back.datums.size(), 2u) << text;
    EXPECT_EQ(back.datums[1], deck.datums[1]) << text;
    // The reader drops the blank line in front of a prompt, so the expected text loses its leading
    // line feed.
    EXPECT_EQ(back.datums[0].prompt, std::string(prompt).substr(prompt.starts_with('\n') ? 1 : 0)) << text;
  }
  // Without an `=` the line cannot be mistaken for a version line, so the card is written with
  // nothing in front.
  EXPECT_EQ(written(deck_of({card("deck_version", "A")})), "deck_version\n---\nA\n===\n");
}

TEST(DeckFile, WriteRefusesReservedLinesInEitherSide) {
  // The prompt is checked before the response, and the first reserved line wins: `=7=` is reported
  // ahead of the `---` below it and ahead of `=8=` in the response. Terminators with a number are
  // reported under the general form `=number=`, with or without `i`.
  const struct {
    Datum datum;
    std::string_view message;
  } cases[] = {
      {card("a\n---\nb", "A"), "datum 1 prompt contains reserved separator line `---`"},
      {card("Q", "A\n==="), "datum 1 response contains reserved separator line `===`"},
      {card("=i=", "A"), "datum 1 prompt contains reserved separator line `=i=`"},
      {card("Q", "A\r\n=5i=\r\nB"), "datum 1 response contains reserved separator line `=number=`"},
      {card("=7=\n---", "=8="), "datum 1 prompt contains reserved separator line `=number=`"},
      // A CR closing the text meets the writer's LF and reads back as a line break.
      {card("Q\n---\r", "A"), "datum 1 prompt contains reserved separator line `---`"},
      {card("Q", "===\r"), "datum 1 response contains reserved separator line `===`"},
  };
  for (const auto& row : cases) {
    // A valid card goes first so that the refused one has index 1, which shows that the message
    // names the card's position counted from 0.
    const auto text = write_deck({}, false, std::vector<Datum>{card("ok", "fine"), row.datum});
    ASSERT_FALSE(text) << row.message;
    EXPECT_EQ(deck_write_error_text(text.error()), row.message);
  }
  const auto first = serialize_deck(deck_of({card("Q\n---", "A")}));
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), (DeckWriteError{0, DatumSide::Prompt, "---"}));
  EXPECT_EQ(deck_write_error_text(first.error()), "datum 0 prompt contains reserved separator line `---`");
}

TEST(DeckFile, LooseLinesThatAreNotReservedAreWrittenAndReadBack) {
  // Reserved lines are matched whole and split at line feeds, so a lone CR leaves `---\rx` a
  // single harmless line. `:::` closes a header but is ordinary text inside a card.
  const Deck deck =
      deck_of({card("---\rx", "A"), card(" ---", "=== \n=a=\n= 1=\n---x\n:::"), card("x\r---", "y\rz")});
  EXPECT_EQ(parsed(written(deck)).datums, deck.datums);
}

// Whatever was set under this key, the text has a single version line with the supported value. A
// second one would be refused on reading as a duplicate key.
TEST(DeckFile, DeckVersionNeverEntersTheMetadataTwice) {
  Deck deck;
  set_deck_metadata_value(deck, "deck_version", "7");
  set_deck_metadata_value(deck, "title", "T");
  EXPECT_EQ(written(deck), "deck_version=2\ntitle=T\n:::\n");
}

// Generates decks of awkward but valid cards and checks that writing and reading give them back.
TEST(DeckFile, RandomValidDecksSurviveARoundTrip) {
  // The fragments can join into reserved lines, such as `=1` with `=` or `--` with `-`, and into
  // lines that come close to them. The line feed is listed twice to make it twice as likely.
  const std::vector<std::string> pieces = {
      "a",   "Q",           " ",  "\t", "=",  "-",  "i",        "1",   "0", ":",
      "é",   "\n",          "\n", "--", "==", "=1", "\xC2\xA0", "x=y", "#", "deck_version=2",
      ":::", "\xEF\xBB\xBF"};
  // A fixed seed repeats the same number sequence on each run, so a failure can be reproduced.
  std::mt19937_64 random(20261216);
  const auto text = [&](std::size_t max_pieces) {
    std::string out;
    const std::size_t count = 1 + random() % max_pieces;
    for (std::size_t i = 0; i < count; ++i) out += pieces[random() % pieces.size()];
    return out;
  };
  for (int round = 0; round < 300; ++round) {
    Deck deck;
    if (random() % 2) set_deck_metadata_value(deck, "title", "t" + std::to_string(round));
    const std::size_t cards = random() % 6;
    std::uint64_t next_id = 1 + random() % 3;
    // The loop counts accepted cards, not attempts, since blank sides and reserved lines make it
    // draw again.
    while (deck.datums.size() < cards) {
      auto built = new_datum_owned(text(8), text(8));
      if (!built) continue;
      Datum datum = std::move(*built);
      // The counter is raised by at least 1 before it is assigned, so ids strictly increase and
      // cannot be 0 or repeat within a deck, both of which the reader refuses. From 3, a draw of 0
      // gives 4.
      if (random() % 2) datum.id = next_id += 1 + random() % 1000;
      datum.non_reversible = random() % 4 == 0;
      if (!serialize_deck(deck_of({datum}))) continue;  // holds a reserved line
      // The reader drops blank lines around a side, so only sides without them can come back unchanged.
      auto normalized = parse_deck(*serialize_deck(deck_of({datum})));
      // More than one card would mean that part of the text had been taken for a separator. The
      // failure is recorded and another card is drawn.
      if (!normalized || normalized->datums.size() != 1) {
        ADD_FAILURE() << "single card did not read back: " << *serialize_deck(deck_of({datum}));
        continue;
      }
      deck.datums.push_back(normalized->datums.front());
    }
    const std::string written_text = written(deck);
    const Deck back = parsed(written_text);
    EXPECT_EQ(back.datums, deck.datums) << written_text;
    EXPECT_EQ(back.metadata, deck.metadata) << written_text;
    // Writing the deck that was read back must give the same bytes, so the output is stable after
    // one pass.
    EXPECT_EQ(written(back), written_text);
  }
}

// Arbitrary input must end in a deck or an error on an existing line, never in a crash.
TEST(DeckFile, GarbageInputNeverCrashesAndErrorsPointAtRealLines) {
  // Besides format lines there are a lone CR, bytes that are not valid UTF-8 and a NUL. The NUL is
  // built with a count because the literal "\0" would convert to an empty string.
  const std::vector<std::string> pieces = {"\n",
                                           "\r\n",
                                           "\r",
                                           "---",
                                           "===",
                                           "=i=",
                                           "=0=",
                                           "=5=",
                                           "=5i=",
                                           ":::",
                                           "deck_version=2",
                                           "k=v",
                                           " ",
                                           "x",
                                           "\xFF",
                                           "\xE2\x80",
                                           std::string(1, '\0'),
                                           "="};
  std::mt19937_64 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const std::size_t count = random() % 40;
    for (std::size_t i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    const auto deck = parse_deck(text);
    if (deck) continue;
    const std::size_t line_feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_GE(deck.error().line, 1u) << text;
    EXPECT_LE(deck.error().line, line_feeds + 1) << text;
    EXPECT_FALSE(deck_parse_error_text(deck.error()).empty());
  }
}

TEST(Datum, NewDatumRefusesBlankSidesAndKeepsTextsAsGiven) {
  // The blank check does not change the text: surrounding spaces and line feeds stay, and are
  // dropped only when a deck is read.
  const auto kept = new_datum("  Q \n", "\tA");
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, card("  Q \n", "\tA"));
  const auto owned = new_datum_owned("Q", "A");
  ASSERT_TRUE(owned);
  EXPECT_EQ(*owned, card("Q", "A"));

  // When both sides are blank, the prompt is the one reported. U+3000 and the no-break space
  // U+00A0 count as blank.
  const struct {
    std::string_view prompt, response;
    DatumError error;
  } cases[] = {
      {"", "A", DatumError::EmptyPrompt},
      {" \n\xE3\x80\x80", "A", DatumError::EmptyPrompt},
      {"", "", DatumError::EmptyPrompt},
      {"Q", "\r\n\xC2\xA0", DatumError::EmptyResponse},
  };
  for (const auto& row : cases) {
    const auto datum = new_datum(row.prompt, row.response);
    ASSERT_FALSE(datum) << row.prompt << "|" << row.response;
    EXPECT_EQ(datum.error(), row.error);
  }
  EXPECT_EQ(datum_error_text(DatumError::EmptyPrompt), "datum prompt must not be empty");
  EXPECT_EQ(datum_error_text(DatumError::EmptyResponse), "datum response must not be empty");
  EXPECT_EQ(datum_error_name(DatumError::EmptyPrompt), "EmptyPrompt");
  EXPECT_EQ(datum_error_name(DatumError::EmptyResponse), "EmptyResponse");

  Deck deck = parsed("a\n---\nb\n===\nc\n---\nd\n");
  EXPECT_EQ(into_deck_datums(std::move(deck)), (std::vector<Datum>{card("a", "b"), card("c", "d")}));
}

TEST(DeckLines, MetadataLinesAndTerminators) {
  // The split is at the first `=`, so the value may contain more of them. Both parts are trimmed,
  // but spaces inside the value stay.
  const auto entry = split_metadata_line(" a_1 = x = y ");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->key, "a_1");
  EXPECT_EQ(entry->value, "x = y");
  EXPECT_EQ(split_metadata_line("k=")->value, "");
  // A key must not be empty, and capitals, spaces, hyphens and non-ASCII letters are refused.
  for (std::string_view line : {"title", "=v", " =v", "Title=v", "ti tle=v", "t-t=v", "\xC3\xA9=v"}) {
    EXPECT_FALSE(split_metadata_line(line)) << line;
  }
  EXPECT_EQ(parse_datum_terminator("=42i="), (DatumTerminator{42, true}));
  // `=9x=` and `=0=` are not valid terminators but still count as looking like one. That is what
  // lets the reader report them as errors instead of taking a mistyped id for response text.
  for (std::string_view line : {"=i=", "===", "=1=", "=9x=", "=0="})
    EXPECT_TRUE(is_terminator_like_line(line)) << line;
  for (std::string_view line : {"==", "=a=", "= 1=", "=1", "1=", "=== ", "---"}) {
    EXPECT_FALSE(is_terminator_like_line(line)) << line;
  }
}

TEST(DeckMetadataAccessors, NextCardId) {
  // An absent stored value means the key is missing from the deck, which is a different case from
  // a key stored with empty text. One leading plus and surrounding spaces are accepted; zero, a
  // minus sign and values beyond 64 bits read as no id.
  const struct {
    std::optional<std::string_view> stored;
    std::optional<std::uint64_t> expected;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {" 12 ", 12},
      {"+7", 7},
      {"007", 7},
      {"0", std::nullopt},
      {"-3", std::nullopt},
      {"1 2", std::nullopt},
      {"++1", std::nullopt},
      {"+", std::nullopt},
      {"18446744073709551615", 18446744073709551615ULL},
      {"18446744073709551616", std::nullopt},
  };
  for (const auto& row : cases) {
    Deck deck;
    if (row.stored) deck.metadata.emplace("next_card_id", *row.stored);
    EXPECT_EQ(get_deck_next_card_id(deck), row.expected) << row.stored.value_or("(missing)");
  }

  Deck deck;
  // The result says whether the value changed. With 5 stored, raising to 5 or 4 does nothing and 6
  // succeeds.
  EXPECT_TRUE(raise_deck_next_card_id(deck, 5));
  EXPECT_TRUE(deck.has_metadata_header);
  EXPECT_EQ(get_deck_metadata_value(deck, "next_card_id"), "5");
  EXPECT_FALSE(raise_deck_next_card_id(deck, 5));
  EXPECT_FALSE(raise_deck_next_card_id(deck, 4));
  EXPECT_TRUE(raise_deck_next_card_id(deck, 6));
  set_deck_metadata_value(deck, "next_card_id", "garbage");
  // Unreadable text counts as no stored id, so 2 is accepted although 6 was stored earlier.
  EXPECT_TRUE(raise_deck_next_card_id(deck, 2));
  EXPECT_EQ(get_deck_metadata_value(deck, "next_card_id"), "2");
}

TEST(DeckMetadataAccessors, VisibilityAndAudioGeneration) {
  // The match is exact and case-sensitive, and everything unrecognised falls back to Private, so a
  // misspelt value does not expose a deck.
  const struct {
    std::optional<std::string_view> stored;
    DeckVisibility expected;
  } visibilities[] = {
      {std::nullopt, DeckVisibility::Private}, {"public", DeckVisibility::Public},
      {"unlisted", DeckVisibility::Unlisted},  {"private", DeckVisibility::Private},
      {"Public", DeckVisibility::Private},     {"", DeckVisibility::Private},
  };
  for (const auto& row : visibilities) {
    Deck deck;
    if (row.stored) deck.metadata.emplace("visibility", *row.stored);
    EXPECT_EQ(get_deck_visibility(deck), row.expected) << row.stored.value_or("(missing)");
  }
  for (DeckVisibility visibility :
       {DeckVisibility::Public, DeckVisibility::Unlisted, DeckVisibility::Private}) {
    Deck deck;
    set_deck_visibility(deck, visibility);
    EXPECT_TRUE(deck.has_metadata_header);
    EXPECT_EQ(get_deck_visibility(deck), visibility);
    EXPECT_EQ(get_deck_metadata_value(deck, "visibility"), deck_visibility_text(visibility));
  }

  // Unlike visibility, this value is trimmed and compared without regard to case, but it must
  // match as a whole word.
  const struct {
    std::string_view stored;
    bool disabled;
  } audio[] = {
      {"disabled", true}, {" DisAbled\t", true}, {"disable", false}, {"disabledx", false}, {"", false}};
  for (const auto& row : audio) {
    Deck deck = deck_of({}, {.metadata = {{"audio_generation", std::string(row.stored)}}});
    EXPECT_EQ(is_deck_audio_generation_disabled(deck), row.disabled) << row.stored;
  }
  Deck deck;
  set_deck_audio_generation_disabled(deck, true);
  EXPECT_EQ(get_deck_metadata_value(deck, "audio_generation"), "disabled");
  // Switching generation back on removes the key instead of storing an opposite value, and the
  // header mark stays.
  set_deck_audio_generation_disabled(deck, false);
  EXPECT_FALSE(get_deck_metadata_value(deck, "audio_generation"));
  EXPECT_TRUE(deck.has_metadata_header);
}

TEST(DeckMetadataAccessors, SetAndRemoveMarkTheHeader) {
  Deck deck = parsed("Q\n---\nA\n");
  // Removing a key that is not there still marks the header. The mark outlives the metadata, so
  // the final text opens with a header that holds nothing but the version.
  remove_deck_metadata_value(deck, "absent");
  EXPECT_TRUE(deck.has_metadata_header);
  set_deck_metadata_value(deck, "title", "One");
  set_deck_metadata_value(deck, "title", "Two");
  EXPECT_EQ(get_deck_metadata_value(deck, "title"), "Two");
  remove_deck_metadata_value(deck, "title");
  EXPECT_FALSE(get_deck_metadata_value(deck, "title"));
  EXPECT_EQ(written(deck), "deck_version=2\n:::\n\nQ\n---\nA\n===\n");
}

TEST(DeckMetadataAccessors, DeckUuidIsReadThroughTheUuidParser) {
  // Surrounding spaces and capitals are accepted and come back in trimmed lowercase form, while a
  // value without hyphens reads as no id.
  const struct {
    std::optional<std::string_view> stored;
    std::optional<std::string_view> expected;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"0f8fad5b-d9cb-469f-a165-70867728950e", "0f8fad5b-d9cb-469f-a165-70867728950e"},
      {" 0F8FAD5B-D9CB-469F-A165-70867728950E ", "0f8fad5b-d9cb-469f-a165-70867728950e"},
      {"00000000-0000-0000-0000-000000000000", std::nullopt},
      {"0f8fad5bd9cb469fa16570867728950e", std::nullopt},
  };
  for (const auto& row : cases) {
    Deck deck;
    if (row.stored) deck.metadata.emplace("deck_uuid", *row.stored);
    EXPECT_EQ(get_deck_uuid(deck), row.expected) << row.stored.value_or("(missing)");
  }
  Deck deck;
  set_deck_uuid(deck, "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_TRUE(deck.has_metadata_header);
  EXPECT_EQ(get_deck_metadata_value(deck, "deck_uuid"), "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(format_deck_uuid(*get_deck_uuid(deck)), "0f8fad5b-d9cb-469f-a165-70867728950e");
}

}  // namespace
}  // namespace brelin
