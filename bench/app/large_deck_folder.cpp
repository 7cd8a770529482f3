#include "large_deck_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "app/deck_opening.h"
#include "engine/deck_paths.h"
#include "platform/file_ops.h"

namespace brelin::bench {
namespace {

std::string deck_text(bool with_ids) {
  std::string text =
      with_ids ? "deck_version=2\nnext_card_id=" + std::to_string(large_deck_cards() + 1) + "\n:::\n"
               : std::string();
  for (int card = 0; card < large_deck_cards(); ++card) {
    const Datum datum = large_deck_card_texts(card);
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

Datum large_deck_card_texts(int card) {
  return Datum{.prompt = "prompt " + std::to_string(card), .response = "response " + std::to_string(card)};
}

std::string large_deck_card_id_key(int card) {
  return card_id_datum_key(static_cast<std::uint64_t>(card) + 1);
}

std::string large_deck_content_key(int card) { return content_datum_key(large_deck_card_texts(card)); }

LargeDeckFolder::LargeDeckFolder(const LargeReviewDatabase& database, bool with_ids)
    : database_(database), text_(deck_text(with_ids)), program_(database.folder() / "program" / "brelin") {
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

const LargeDeckFolder& large_deck_with_ids() {
  static const LargeReviewDatabase database(large_deck_card_id_key);
  static const LargeDeckFolder folder(database, true);
  // First-seen times recorded, as every later opening finds them.
  static const bool opened_once = (folder.reset(), folder.open(), true);
  (void)opened_once;
  return folder;
}

}  // namespace brelin::bench
