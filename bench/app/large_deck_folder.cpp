#include "large_deck_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "app/deck_opening.h"
#include "engine/deck_paths.h"
#include "engine/scheduler.h"
#include "platform/file_ops.h"

namespace brelin::bench {
namespace {

// The vocabulary texts' syllables, by script: a syllable is an onset, a vowel (one in ten marked) and
// sometimes a coda.
struct Script {
  std::span<const std::string_view> onsets;
  std::span<const std::string_view> vowels;
  std::span<const std::string_view> marked_vowels;
  std::span<const std::string_view> codas;
};

constexpr std::array<std::string_view, 31> kLatinOnsets{
    "b", "c", "d", "f",  "g",  "h",  "j",  "k",  "l",  "m",  "n",  "p",  "r",  "s",  "t",       "v",
    "w", "y", "z", "ch", "sh", "th", "qu", "br", "tr", "gr", "pl", "st", "fl", "cr", "\xC3\xB1"};
constexpr std::array<std::string_view, 5> kLatinVowels{"a", "e", "i", "o", "u"};
constexpr std::array<std::string_view, 10> kLatinMarkedVowels{"\xC3\xA1", "\xC3\xA9", "\xC3\xAD", "\xC3\xB3",
                                                              "\xC3\xBA", "\xC3\xA0", "\xC3\xA8", "\xC3\xBC",
                                                              "\xC3\xB6", "\xC3\xA4"};
constexpr std::array<std::string_view, 8> kLatinCodas{"", "", "", "n", "r", "s", "l", "t"};
constexpr std::array<std::string_view, 14> kGreekOnsets{
    "\xCE\xBA", "\xCE\xBB", "\xCE\xBC", "\xCE\xBD", "\xCF\x80", "\xCF\x81", "\xCF\x83",
    "\xCF\x84", "\xCF\x86", "\xCF\x87", "\xCE\xB4", "\xCE\xB3", "\xCE\xB2", "\xCE\xB8"};
constexpr std::array<std::string_view, 7> kGreekVowels{"\xCE\xB1", "\xCE\xB5", "\xCE\xB7", "\xCE\xB9",
                                                       "\xCE\xBF", "\xCF\x85", "\xCF\x89"};
constexpr std::array<std::string_view, 3> kGreekMarkedVowels{"\xCE\xAC", "\xCE\xAD", "\xCF\x8C"};
constexpr std::array<std::string_view, 3> kGreekCodas{"", "", "\xCF\x82"};
constexpr std::array<std::string_view, 15> kCyrillicOnsets{
    "\xD0\xB1", "\xD0\xB2", "\xD0\xB3", "\xD0\xB4", "\xD0\xB6", "\xD0\xB7", "\xD0\xBA", "\xD0\xBB",
    "\xD0\xBC", "\xD0\xBD", "\xD0\xBF", "\xD1\x80", "\xD1\x81", "\xD1\x82", "\xD1\x87"};
constexpr std::array<std::string_view, 6> kCyrillicVowels{"\xD0\xB0", "\xD0\xB5", "\xD0\xB8",
                                                          "\xD0\xBE", "\xD1\x83", "\xD1\x8B"};
constexpr std::array<std::string_view, 2> kCyrillicMarkedVowels{"\xD1\x8F", "\xD1\x8E"};
constexpr std::array<std::string_view, 3> kCyrillicCodas{"", "", "\xD0\xB9"};

constexpr Script kLatin{kLatinOnsets, kLatinVowels, kLatinMarkedVowels, kLatinCodas};
constexpr Script kGreek{kGreekOnsets, kGreekVowels, kGreekMarkedVowels, kGreekCodas};
constexpr Script kCyrillic{kCyrillicOnsets, kCyrillicVowels, kCyrillicMarkedVowels, kCyrillicCodas};

constexpr std::uint64_t kResponseSeed = 0x766F6361;
constexpr std::uint64_t kPromptSeed = 0x70726F6D;
constexpr std::size_t kShortestText = 3;
constexpr std::size_t kLongestText = 30;

// The numbers of one text, the same on every run.
class TextRandom {
 public:
  TextRandom(std::uint64_t seed, int card)
      : state_(seed ^ splitmix64_output(static_cast<std::uint64_t>(card))) {}
  std::size_t below(std::size_t bound) {
    state_ += kSplitMix64Gamma;
    return static_cast<std::size_t>(splitmix64_mix(state_) % bound);
  }
  template <class T>
  T pick(std::span<const T> from) {
    return from[below(from.size())];
  }

 private:
  std::uint64_t state_;
};

std::size_t letters_in(std::string_view text) {
  std::size_t letters = 0;
  for (const char byte : text) letters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  return letters;
}

// A word of `fewest` to four syllables.
std::string vocabulary_word(TextRandom& random, const Script& script, std::size_t fewest) {
  std::string word;
  for (std::size_t syllables = fewest + random.below(5 - fewest); syllables > 0; --syllables) {
    word += random.pick(script.onsets);
    word += random.pick(random.below(10) == 0 ? script.marked_vowels : script.vowels);
    word += random.pick(script.codas);
  }
  return word;
}

// A word or a phrase of up to three words, of kShortestText to kLongestText letters, mostly Latin.
std::string vocabulary_text(std::uint64_t seed, int card) {
  TextRandom random(seed, card);
  const std::size_t script_draw = random.below(100);
  const Script& script = script_draw < 3 ? kGreek : script_draw < 6 ? kCyrillic : kLatin;
  const std::size_t word_draw = random.below(10);
  const std::size_t words = word_draw < 7 ? 1 : word_draw < 9 ? 2 : 3;
  // A word alone has two syllables at least: there are too few short words for a large deck.
  std::string text = vocabulary_word(random, script, words == 1 ? 2 : 1);
  for (std::size_t w = 1; w < words; ++w) {
    const std::string next = vocabulary_word(random, script, 1);
    if (letters_in(text) + 1 + letters_in(next) > kLongestText) break;
    text += " " + next;
  }
  while (letters_in(text) < kShortestText) text += random.pick(script.vowels);
  // Some texts begin with a capital; only a plain first letter changes in place.
  if (random.below(10) == 0 && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// One card in twenty repeats the response of an earlier card.
std::string vocabulary_response(int card) {
  TextRandom random(kResponseSeed ^ 1, card);
  if (card > 0 && random.below(20) == 0) {
    return vocabulary_text(kResponseSeed, static_cast<int>(random.below(static_cast<std::size_t>(card))));
  }
  return vocabulary_text(kResponseSeed, card);
}

std::string deck_text(bool with_ids, LargeDeckTexts texts) {
  std::string text =
      with_ids ? "deck_version=2\nnext_card_id=" + std::to_string(large_deck_cards() + 1) + "\n:::\n"
               : std::string();
  for (int card = 0; card < large_deck_cards(); ++card) {
    const Datum datum = large_deck_card_texts(card, texts);
    text += "\n" + datum.prompt + "\n---\n" + datum.response + "\n";
    text += with_ids ? "=" + std::to_string(card + 1) + "=\n" : "===\n";
  }
  return text;
}

// Writes the file's pages out now, so that the timed open does not pay for writing a copy just made: a
// deck's database is on disk long before it is opened.
void flush_to_disk(const std::filesystem::path& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) throw std::runtime_error("could not open the copied database");
  const bool synced = ::fsync(file) == 0;
  ::close(file);
  if (!synced) throw std::runtime_error("could not sync the copied database");
}

}  // namespace

Datum large_deck_card_texts(int card, LargeDeckTexts texts) {
  if (texts == LargeDeckTexts::Vocabulary) {
    return Datum{.prompt = vocabulary_text(kPromptSeed, card), .response = vocabulary_response(card)};
  }
  return Datum{.prompt = "prompt " + std::to_string(card), .response = "response " + std::to_string(card)};
}

std::string large_deck_card_id_key(int card) {
  return card_id_datum_key(static_cast<std::uint64_t>(card) + 1);
}

std::string large_deck_content_key(int card) { return content_datum_key(large_deck_card_texts(card)); }

LargeDeckFolder::LargeDeckFolder(const LargeReviewDatabase& database, bool with_ids, LargeDeckTexts texts)
    : database_(database),
      text_(deck_text(with_ids, texts)),
      program_(database.folder() / "program" / "brelin") {
  std::filesystem::create_directories(deck_path().parent_path());
}

void LargeDeckFolder::reset() const {
  if (!write_file_atomically(deck_path(), text_)) throw std::runtime_error("could not write the deck");
  // A log left by an earlier run belongs to the database being replaced.
  for (const auto& side : sqlite_side_files(db_path())) std::filesystem::remove(side);
  std::filesystem::copy_file(database_.path(), db_path(), std::filesystem::copy_options::overwrite_existing);
  flush_to_disk(db_path());
}

AppState LargeDeckFolder::open(const SettingsSection& options) const {
  auto opened = open_deck(deck_path(), db_path(), Language::English, options, services_);
  if (!opened) throw std::runtime_error(opened.error());
  return std::move(*opened);
}

namespace {

// The deck of `Texts` with card ids beside a database of its own, opened once already so that its
// first-seen times are recorded.
template <LargeDeckTexts Texts>
const LargeDeckFolder& deck_with_ids_opened_once() {
  static const LargeReviewDatabase database(large_deck_card_id_key);
  static const LargeDeckFolder folder(database, true, Texts);
  static const bool opened_once = (folder.reset(), folder.open(), true);
  (void)opened_once;
  return folder;
}

}  // namespace

const LargeDeckFolder& large_deck_with_ids() { return deck_with_ids_opened_once<LargeDeckTexts::Numbered>(); }

const LargeDeckFolder& large_vocabulary_deck_with_ids() {
  return deck_with_ids_opened_once<LargeDeckTexts::Vocabulary>();
}

}  // namespace brelin::bench
