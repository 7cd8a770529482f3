/*
 * Copies a deck file into a numbered file in the backups folder, records the copy in index.txt,
 * and can later thin the folder to one copy per deck. A new number comes from listing the folder,
 * while pruning trusts only the index to say which deck a copy belongs to. A copy is therefore
 * flushed before its line is appended, and pruning rewrites the index only after the files have
 * their new names. Nothing is remembered between calls: the folder and its index are the whole
 * state. Failures travel up as error values carrying the action and the path.
 */
#include "backups/deck_backups.h"
#include "backups/backup_keys.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "common/file_name_safe.h"
#include "common/text.h"

namespace brelin {

namespace {

// Bounds the search in create_deck_backup, so a folder full of clashing names ends in an error and
// not in an endless loop.
constexpr std::uint64_t kBackupNumberAttempts = 1000;
constexpr std::string_view kIndexName = "index.txt";

// Keeps "cannot tell" apart from "is missing": a failed check becomes an error naming the caller's
// action, and is never read as false.
Result<bool, FileOpError> exists_or(FileSystem& fs, const std::filesystem::path& path,
                                    std::string_view action) {
  auto exists = path_exists(fs, path);
  if (!exists) return Err{io_error_with_context(action, path, exists.error())};
  return *exists;
}

// The number after the largest numbered entry of the folder, 1 when there is none.
Result<std::uint64_t, FileOpError> next_backup_number(const std::filesystem::path& folder, FileSystem& fs) {
  auto folder_exists = exists_or(fs, folder, "could not check backup directory");
  if (!folder_exists) return fail(std::move(folder_exists).error());
  // The folder need not exist yet; numbering then starts at 1.
  if (!*folder_exists) return std::uint64_t{1};
  auto names = fs.list_folder(folder);
  if (!names) return Err{io_error_with_context("could not read backup directory", folder, names.error())};
  std::uint64_t largest = 0;
  for (const auto& name : *names) {
    if (!is_valid_utf8(name.native())) continue;
    // Files that index.txt does not list count too, so a new copy gets a number above theirs. With
    // 000002-a.txt, 000007-b.txt and index.txt in the folder, index.txt has no number and the
    // result is 8.
    if (auto number = parse_backup_number(name.native())) largest = std::max(largest, *number);
  }
  return largest + 1;
}

// Copies the deck into a new file at `target`, flushed. A target that was created stays on failure.
Result<void, FileOpError> copy_into_new_file(const std::filesystem::path& deck,
                                             const std::filesystem::path& target, FileSystem& fs) {
  // The source is opened before the target is created, so an unreadable deck leaves no empty
  // backup file behind.
  auto source = fs.open_for_reading(deck);
  if (!source) return Err{io_error_with_context("could not open source file", deck, source.error())};
  // Creation has to fail when the name is taken: create_deck_backup relies on the AlreadyExists
  // kind to move on to the next number, and an older backup is never overwritten.
  auto copy = fs.create_new_file(target);
  if (!copy) return Err{io_error_with_context("could not create backup file", target, copy.error())};
  std::array<char, 65536> buffer;
  for (;;) {
    auto count = fs.read_some(*source, buffer);
    if (!count) return Err{io_error_with_rename_context("could not copy file", deck, target, count.error())};
    if (*count == 0) break;
    // Only the first *count bytes of the buffer belong to this read; the rest is left over from an
    // earlier one or uninitialised.
    auto written = write_all(fs, *copy, std::string_view(buffer.data(), *count));
    if (!written)
      return Err{io_error_with_rename_context("could not copy file", deck, target, written.error())};
  }
  auto synced = fs.sync(*copy);
  if (!synced) return Err{io_error_with_context("could not flush backup file", target, synced.error())};
  return Ok{};
}

// Has three outcomes: an error, an empty optional when there is no index file, or the text, which
// may be empty. Renumbering treats a missing index as nothing to do, so it must not look like a
// failure.
Result<std::optional<std::string>, FileOpError> read_index_text(const std::filesystem::path& index_path,
                                                                FileSystem& fs) {
  auto exists = exists_or(fs, index_path, "could not check deck backup index");
  if (!exists) return fail(std::move(exists).error());
  if (!*exists) return std::optional<std::string>();
  auto text = fs.read_whole_file(index_path, kMaxBackupIndexBytes);
  if (!text) return Err{io_error_with_context("could not read deck backup index", index_path, text.error())};
  // Refuses the whole index rather than skipping the bad line, so a damaged index stops a
  // renumbering before any copy is deleted.
  if (!is_valid_utf8(*text)) {
    return Err{io_error_with_context("could not read deck backup index", index_path,
                                     IoError{IoErrorKind::InvalidData, "the file is not valid UTF-8"})};
  }
  return std::optional<std::string>(std::move(*text));
}

// The entries of the index that can take part in a renumbering. When several lines name one file, the
// last of them owns it, so that deleting an older entry's copy never deletes a copy that another entry
// keeps. Entries whose key a rewritten line could not carry are left out, so their copies stay untouched.
std::vector<DeckBackupIndexEntry> usable_index_entries(std::string_view text) {
  std::vector<DeckBackupIndexEntry> entries;
  for (auto line : split_lf_lines(text)) {
    auto entry = parse_deck_backup_index_line(line);
    if (entry && fits_in_index_line(entry->deck_key)) entries.push_back(std::move(*entry));
  }
  std::set<std::string> owned_names;
  std::vector<DeckBackupIndexEntry> owners;
  // Walking backwards makes the first successful insert the last line that names the file. For the
  // lines (1, deck A), (2, deck B), (1, deck C) this collects C, then B, and drops A.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (owned_names.insert(entry->backup_name).second) owners.push_back(std::move(*entry));
  }
  // Puts the survivors back in file order, which select_newest_per_deck needs because it lets the
  // later line win on equal numbers.
  std::reverse(owners.begin(), owners.end());
  return owners;
}

// Each listed copy that is present on disk lands in exactly one of the two lists; entries whose
// file is missing land in neither.
struct DeckSelection {
  std::vector<DeckBackupIndexEntry> kept;  // ascending byte order of the deck key
  std::vector<DeckBackupIndexEntry> obsolete;
};

// The newest present copy of each deck; on equal numbers the later line wins.
Result<DeckSelection, FileOpError> select_newest_per_deck(std::vector<DeckBackupIndexEntry> entries,
                                                          const std::filesystem::path& folder,
                                                          FileSystem& fs) {
  // Being an ordered map, it also yields the kept entries sorted by deck key, and that order
  // decides their new numbers.
  std::map<std::string, DeckBackupIndexEntry> newest;
  DeckSelection selection;
  for (auto& entry : entries) {
    auto present = exists_or(fs, folder / entry.backup_name, "could not check backup file");
    if (!present) return fail(std::move(present).error());
    if (!*present) continue;
    // The entry is passed as an lvalue and so is copied, which leaves it whole for the moves below
    // when the deck already has a slot.
    auto [slot, inserted] = newest.try_emplace(entry.deck_key, entry);
    if (inserted) continue;
    // The slot holds the best copy so far and the loser becomes obsolete. For one deck with
    // numbers 3, 5, 4: 3 takes the slot, 5 pushes 3 out, and 4 goes straight to obsolete.
    if (slot->second.number <= entry.number) {
      selection.obsolete.push_back(std::exchange(slot->second, std::move(entry)));
    } else {
      selection.obsolete.push_back(std::move(entry));
    }
  }
  for (auto& [key, entry] : newest) selection.kept.push_back(std::move(entry));
  return selection;
}

// One kept copy on its way from its old name through a staging name to its new name.
struct StagedMove {
  // Where the file is right now. It changes only after a rename has succeeded, so move_back can
  // tell which copies need to travel and from where.
  enum class At { Old, Staging, New };
  std::filesystem::path old_path;
  std::filesystem::path staging_path;
  std::filesystem::path new_path;
  std::string deck_key;
  At at = At::Old;
};

// Only computes paths and touches no file. The new name is built from the deck key, not from the
// old backup name, so its stem and extension follow the path recorded in the index.
std::vector<StagedMove> plan_moves(const std::vector<DeckBackupIndexEntry>& kept,
                                   const std::filesystem::path& folder) {
  std::vector<StagedMove> moves;
  // The process id and the position in the list keep staging names distinct between running
  // processes and within one run. Such a name has its hyphen in seventh place but no digits before
  // it, so parse_backup_number rejects it and a leftover never affects numbering.
  const std::string staging_prefix = ".prune-" + std::to_string(current_process_id()) + "-";
  for (std::size_t k = 0; k < kept.size(); ++k) {
    moves.push_back(StagedMove{
        folder / kept[k].backup_name,
        folder / (staging_prefix + std::to_string(k) + ".tmp"),
        numbered_backup_path(std::filesystem::path(kept[k].deck_key), folder, k + 1),
        kept[k].deck_key,
    });
  }
  return moves;
}

// Refuses before any change when a new name is taken by a file that no index entry names.
Result<void, FileOpError> check_new_names_are_free(const std::vector<StagedMove>& moves,
                                                   const std::set<std::string>& listed_names,
                                                   FileSystem& fs) {
  for (const auto& move : moves) {
    // A copy that already has its final name would otherwise find itself there.
    if (move.new_path == move.old_path) continue;
    auto taken = exists_or(fs, move.new_path, "could not check backup file");
    if (!taken) return fail(std::move(taken).error());
    // A listed name may be taken, because its file is either an obsolete copy that is deleted
    // first or a kept copy that moves to staging before any new name is used.
    if (*taken && !listed_names.contains(move.new_path.filename().native())) {
      return Err{FileOpError{IoErrorKind::AlreadyExists,
                             "cannot renumber backups because " + path_display_text(move.new_path) +
                                 " already exists and is not listed in index.txt"}};
    }
  }
  return Ok{};
}

Result<std::uint64_t, FileOpError> remove_obsolete_copies(const std::vector<DeckBackupIndexEntry>& obsolete,
                                                          const std::filesystem::path& folder,
                                                          FileSystem& fs) {
  std::uint64_t removed = 0;
  for (const auto& entry : obsolete) {
    auto path = folder / entry.backup_name;
    auto present = exists_or(fs, path, "could not check backup file");
    if (!present) return fail(std::move(present).error());
    // A copy that has vanished since the selection is not an error, and it is not counted as
    // removed.
    if (!*present) continue;
    auto deleted = fs.remove_file(path);
    if (!deleted)
      return Err{io_error_with_context("could not remove obsolete backup file", path, deleted.error())};
    ++removed;
  }
  return removed;
}

// Every copy leaves its old name before any takes a new one, because the two sets can overlap. Say
// /x/deck.txt owns 000002-deck.txt and /y/deck.txt owns 000001-deck.txt: sorted by key they must
// swap names, and renaming the first directly would hit the second's file. On failure the moves
// keep their current positions for move_back.
Result<void, FileOpError> stage_and_rename(std::vector<StagedMove>& moves, FileSystem& fs) {
  for (auto& move : moves) {
    auto staged = fs.rename(move.old_path, move.staging_path);
    if (!staged) {
      return Err{io_error_with_rename_context("could not stage backup while renumbering", move.old_path,
                                              move.staging_path, staged.error())};
    }
    move.at = StagedMove::At::Staging;
  }
  for (auto& move : moves) {
    auto renamed = fs.rename(move.staging_path, move.new_path);
    if (!renamed) {
      return Err{io_error_with_rename_context("could not rename staged backup", move.staging_path,
                                              move.new_path, renamed.error())};
    }
    move.at = StagedMove::At::New;
  }
  return Ok{};
}

// Puts every moved copy back under its old name (through its staging name, since a new name may be the
// old name of another copy). Best effort: the first error is what the caller reports.
void move_back(std::vector<StagedMove>& moves, FileSystem& fs) {
  for (auto& move : moves) {
    // A copy whose rename fails here keeps its state New, so the second loop passes over it and
    // still brings back the others.
    if (move.at == StagedMove::At::New && fs.rename(move.new_path, move.staging_path))
      move.at = StagedMove::At::Staging;
  }
  for (auto& move : moves) {
    if (move.at == StagedMove::At::Staging && fs.rename(move.staging_path, move.old_path))
      move.at = StagedMove::At::Old;
  }
}

// Lists the copies in the order of their new numbers. When nothing was kept the text is empty, and
// the index is then rewritten as an empty file.
std::string renumbered_index_text(const std::vector<StagedMove>& moves) {
  std::string text;
  for (const auto& move : moves) {
    if (auto line = deck_backup_index_line(move.new_path.filename().native(), move.deck_key)) text += *line;
  }
  return text;
}

}  // namespace

std::filesystem::path numbered_backup_path(const std::filesystem::path& source,
                                           const std::filesystem::path& folder, std::uint64_t number) {
  // The largest 64-bit number has 20 digits, so the buffer holds any value with its NUL. The width
  // of six is a minimum: 7 gives 000007 and 1234567 stays as it is.
  char digits[24];
  std::snprintf(digits, sizeof digits, "%06llu", static_cast<unsigned long long>(number));
  std::string tail;
  if (auto extension = path_extension_text(source)) {
    tail += '.';
    tail += *extension;
  }
  const std::string head = std::string(digits) + '-';
  const std::string stem = path_file_stem_text(source).value_or("deck");
  // The second argument is the number of bytes already spoken for. For number 7 and
  // spanish.brelin-deck the head takes 7 and the tail 12, so 19 are reserved and only the stem is
  // open to fitting; the number and extension stay whole.
  return folder / (head + fit_file_name_part(stem, head.size() + tail.size()) + tail);
}

std::optional<std::uint64_t> parse_backup_number(std::string_view file_name) {
  // Also turns away names with no hyphen, since npos is not 6, and guarantees the six characters
  // read below. 000012-a.txt gives 12, while 1000000-a.txt has its hyphen one place later and
  // gives none. Six digits cannot overflow the result.
  if (file_name.find('-') != 6) return std::nullopt;
  std::uint64_t number = 0;
  for (char digit : file_name.substr(0, 6)) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return number;
}

// Expects the line without its LF. The key is taken as it stands, even when it is empty, so
// callers that write it back must test it with fits_in_index_line first.
std::optional<DeckBackupIndexEntry> parse_deck_backup_index_line(std::string_view line) {
  auto tab = line.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  auto name = line.substr(0, tab);
  auto number = parse_backup_number(name);
  if (!number || !is_plain_file_name(name)) return std::nullopt;
  return DeckBackupIndexEntry{std::string(name), std::string(line.substr(tab + 1)), *number};
}

// The counterpart of parse_deck_backup_index_line, except that the result includes the closing LF.
// Refusing a stray LF keeps one entry from turning into two lines.
std::optional<std::string> deck_backup_index_line(std::string_view backup_name, std::string_view deck_key) {
  if (!fits_in_index_line(backup_name) || !fits_in_index_line(deck_key)) return std::nullopt;
  std::string line(backup_name);
  line += '\t';
  line += deck_key;
  line += '\n';
  return line;
}

Result<std::optional<std::filesystem::path>, FileOpError> create_deck_backup(
    const std::filesystem::path& deck, const std::filesystem::path& folder, FileSystem& fs) {
  // Checked before the folder is created, so a deck that has never been saved leaves no empty
  // backups folder.
  auto deck_exists = exists_or(fs, deck, "could not check deck file");
  if (!deck_exists) return fail(std::move(deck_exists).error());
  if (!*deck_exists) return std::optional<std::filesystem::path>();
  if (auto created = create_backup_folder(folder, fs); !created) return fail(std::move(created).error());
  auto first = next_backup_number(folder, fs);
  if (!first) return fail(std::move(first).error());
  // The listing is only a starting point, as another process may take the number before the file
  // is created; the exclusive creation decides. Starting from 8, the numbers 8 to 1007 are tried.
  for (std::uint64_t number = *first; number < *first + kBackupNumberAttempts; ++number) {
    auto target = numbered_backup_path(deck, folder, number);
    auto copied = copy_into_new_file(deck, target, fs);
    if (!copied) {
      // Only a taken name is worth another number. Any other failure, such as a full disk, would
      // most likely repeat, so it is returned at once.
      if (copied.error().kind == IoErrorKind::AlreadyExists) continue;
      return fail(std::move(copied).error());
    }
    // A failure here is returned although the finished copy stays in the folder. Without a line
    // pruning never touches that copy, but its number still counts for the next backup.
    auto indexed = append_deck_backup_index(deck, target, fs);
    if (!indexed) return fail(std::move(indexed).error());
    return std::optional<std::filesystem::path>(target);
  }
  return Err{FileOpError{IoErrorKind::AlreadyExists, "could not allocate a deck backup file name"}};
}

Result<void, FileOpError> append_deck_backup_index(const std::filesystem::path& deck,
                                                   const std::filesystem::path& copy, FileSystem& fs) {
  auto index_path = folder_or_current(copy) / kIndexName;
  // The fallback name has no six-digit number, so parse_deck_backup_index_line skips such a line
  // and pruning leaves the copy alone.
  auto line =
      deck_backup_index_line(path_file_name_text_or(copy, "unknown-backup"), canonical_path_text(deck));
  // An entry that cannot be written as one line is not a failure: the copy is still good, it just
  // stays unlisted.
  if (!line) return Ok{};
  // A last line without its LF (edited by hand, or torn by a crash) would swallow the new line.
  auto last = fs.last_byte(index_path);
  // A missing index is normal for the first backup in a folder; any other error means the end of
  // the file is unknown and nothing should be appended.
  if (!last && last.error().kind != IoErrorKind::NotFound)
    return Err{io_error_with_context("could not open deck backup index", index_path, last.error())};
  // The three tests in turn rule out a missing index, an index with no last byte, and one that
  // already ends in LF. Only then does the new line get a leading LF.
  if (last && *last && **last != '\n') line->insert(0, 1, '\n');
  auto index = fs.open_for_appending(index_path);
  if (!index)
    return Err{io_error_with_context("could not open deck backup index", index_path, index.error())};
  auto written = write_all(fs, *index, *line);
  if (!written)
    return Err{io_error_with_context("could not write deck backup index", index_path, written.error())};
  auto synced = fs.sync(*index);
  if (!synced)
    return Err{io_error_with_context("could not flush deck backup index", index_path, synced.error())};
  return Ok{};
}

Result<std::optional<std::filesystem::path>, FileOpError> back_up_deck_by_policy(
    const std::filesystem::path& deck, const std::filesystem::path& folder, DeckBackupPolicy policy,
    FileSystem& fs) {
  if (policy == DeckBackupPolicy::None) return std::optional<std::filesystem::path>();
  auto copy = create_deck_backup(deck, folder, fs);
  // Returns early for a failed copy, for a deck that does not exist and for the Full policy, so
  // pruning runs only once a fresh copy is on disk and in the index.
  if (!copy || !*copy || policy == DeckBackupPolicy::Full) return copy;
  auto renumbered = renumber_deck_backups(folder, fs);
  if (!renumbered) return fail(std::move(renumbered).error());
  return copy;
}

Result<void, FileOpError> back_up_and_write_deck_file(const std::filesystem::path& deck,
                                                      const std::filesystem::path& folder,
                                                      DeckBackupPolicy policy, std::string_view bytes,
                                                      FileSystem& fs) {
  // An empty result is no obstacle: with policy None, or for a deck that does not exist yet, the
  // write goes ahead without a backup. Only an error stops it.
  auto backup = back_up_deck_by_policy(deck, folder, policy, fs);
  if (!backup) return fail(std::move(backup).error());
  return replaced_without_warning(write_file_atomically(deck, bytes, fs));
}

// Everything up to the check of the new names only reads. Say the index lists deck A under 1 and 3
// and deck B under 2: copy 1 is removed, copy 3 becomes number 1, copy 2 keeps its number, and the
// counts are 1 removed and 2 kept.
Result<BackupPruneCounts, FileOpError> renumber_deck_backups(const std::filesystem::path& folder,
                                                             FileSystem& fs) {
  const auto index_path = folder / kIndexName;
  auto index_text = read_index_text(index_path, fs);
  if (!index_text) return fail(std::move(index_text).error());
  if (!*index_text) return BackupPruneCounts{};

  auto entries = usable_index_entries(**index_text);
  std::set<std::string> listed_names;
  // The names have to be gathered before the entries are moved into the selection, and they
  // include the obsolete ones, whose names may be reused.
  for (const auto& entry : entries) listed_names.insert(entry.backup_name);
  auto selection = select_newest_per_deck(std::move(entries), folder, fs);
  if (!selection) return fail(std::move(selection).error());
  auto moves = plan_moves(selection->kept, folder);
  auto checked = check_new_names_are_free(moves, listed_names, fs);
  if (!checked) return fail(std::move(checked).error());

  // The first change on disk. It comes before the renames because a new name may still be held by
  // an obsolete copy, and it is not undone by move_back.
  auto removed = remove_obsolete_copies(selection->obsolete, folder, fs);
  if (!removed) return fail(std::move(removed).error());
  auto moved = stage_and_rename(moves, fs);
  if (!moved) {
    move_back(moves, fs);
    return fail(std::move(moved).error());
  }
  const std::string new_text = renumbered_index_text(moves);
  auto written = write_file_atomically(index_path, new_text, fs);
  // The old index still stands and names the copies by their old names, so the files have to go
  // back to match it.
  if (!written) {
    move_back(moves, fs);
    return fail(std::move(written).error());
  }
  // Each index line holds exactly one LF, since names and keys containing one are refused, so
  // counting them counts the copies the new index lists.
  return BackupPruneCounts{*removed,
                           static_cast<std::uint64_t>(std::count(new_text.begin(), new_text.end(), '\n'))};
}

Result<std::uint64_t, FileOpError> wipe_backup_directory(const std::filesystem::path& folder,
                                                         FileSystem& fs) {
  // Links are followed for the folder itself, so a backups folder reached through a symbolic link
  // is emptied too. The folder stays in place afterwards.
  auto kind = fs.file_kind(folder, FollowLinks::Yes);
  if (!kind) return Err{io_error_with_context("could not check backup directory", folder, kind.error())};
  if (*kind == FileKind::Missing) return std::uint64_t{0};
  if (*kind != FileKind::Folder) {
    return Err{FileOpError{IoErrorKind::InvalidInput,
                           "backup path is not a directory: " + path_display_text(folder)}};
  }
  auto names = fs.list_folder(folder);
  if (!names) return Err{io_error_with_context("could not read backup directory", folder, names.error())};
  std::uint64_t removed = 0;
  for (const auto& name : *names) {
    auto path = folder / name;
    // Links are not followed for the entries: a link to a folder is then not reported as a folder,
    // so the link alone is deleted and the tree it points to is left alone.
    auto entry_kind = fs.file_kind(path, FollowLinks::No);
    if (!entry_kind)
      return Err{io_error_with_context("could not read backup directory entry", folder, entry_kind.error())};
    if (*entry_kind == FileKind::Folder) {
      auto gone = fs.remove_tree(path);
      if (!gone) return Err{io_error_with_context("could not remove backup directory", path, gone.error())};
    } else {
      auto gone = fs.remove_file(path);
      if (!gone) return Err{io_error_with_context("could not remove backup file", path, gone.error())};
    }
    // Counts top-level entries, index.txt among them; a subfolder adds 1 however much it held. If
    // a later entry fails, the error replaces the count and what was already deleted stays
    // deleted.
    ++removed;
  }
  return removed;
}

}  // namespace brelin
