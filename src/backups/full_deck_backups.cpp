/*
 * Writes, names, indexes and prunes bundle backups of a deck in a backup folder. A manual backup
 * gets a name with the time in it and a new line in one text index; an automatic one gets a name
 * made from the deck's key and a single line per deck in a second index. That second index then
 * decides whether a new automatic backup can be skipped and which files pruning keeps. Both
 * writers put the bundle in place first and record it afterwards. Nothing is remembered between
 * calls: folder, time and file system come in as arguments.
 */
#include "backups/full_deck_backups.h"
#include "backups/backup_keys.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "common/text.h"

namespace brelin {

namespace {

constexpr std::string_view kManualIndexName = "deck-bundle-index.txt";
constexpr std::string_view kAutomaticIndexName = "automatic-deck-bundle-index.txt";
constexpr std::string_view kAutomaticPrefix = "automatic-full-deck-";
constexpr std::int64_t kAutomaticBackupInterval = 86400;
// The highest number that is looked up on disk. Past it unique_numbered_file_name falls back to
// "-10000", so a larger value here needs a longer fallback and enough room in
// kLongestNumberSuffix.
constexpr int kLastNumberedCandidate = 9999;
constexpr std::string_view kZipExtension = ".zip";

// The deck's slug followed by `tail`, the slug fitted so that the whole is one file name.
std::string name_after_slug(const std::filesystem::path& deck, const std::string& tail) {
  return deck_file_slug(deck, tail.size()) + tail;
}

// What follows the slug in the names of manual backups and exports, before any number and ".zip".
std::string export_stamp_tail(std::int64_t now, bool with_history) {
  // For time 0 this gives "-1970-01-01-00-00", or "-with-study-history-1970-01-01-00-00" with
  // history.
  return (with_history ? "-with-study-history-" : "-") + backup_time_stamp(now);
}

// A name whose metadata cannot be read is taken to be free.
bool is_free_name(const std::filesystem::path& candidate, FileSystem& fs) {
  auto kind = fs.file_kind(candidate, FollowLinks::Yes);
  return !kind || *kind == FileKind::Missing;
}

// The slug leaves room for the longest number, so that every numbered candidate is one file name.
std::filesystem::path unique_name_after_slug(const std::filesystem::path& deck,
                                             const std::filesystem::path& folder, const std::string& tail,
                                             FileSystem& fs) {
  return unique_numbered_file_name(
      folder, deck_file_slug(deck, tail.size() + kLongestNumberSuffix.size() + kZipExtension.size()) + tail,
      kZipExtension, fs);
}

// Both bundle indexes start each line with the backup's name and a TAB.
bool index_line_names(std::string_view line, std::string_view name) {
  // The whole name up to the TAB must match: a line starting "a.zip" and a TAB names "a.zip" but
  // not "a". A line without a TAB names nothing.
  const auto tab = line.find('\t');
  return tab != std::string_view::npos && line.substr(0, tab) == name;
}

// Days since 1970-01-01 to a proleptic Gregorian date.
struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Counts in years that start on 1 March, so that a leap day is the last day of its year, and in
// eras of 400 years, which all have 146097 days. Day 0 becomes 719468: era 4, day 135080 of it,
// year 369, day 306 of that year, which comes out as 1970-01-01.
CivilDate civil_from_days(std::int64_t days) {
  days += 719468;
  // Division truncates toward zero, so negative days are moved down first to round to the era
  // below. Shifted day -1 gives era -1 and day_of_era 146096; without this day_of_era would be
  // negative and wrap as unsigned.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  // Removes the leap days so that dividing by 365 cannot run a year ahead. The last term matters
  // on the final day of an era: 146096 - 100 + 4 - 1 is 145999, year 399, where 146000 would give
  // year 400.
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Five months from March on take 153 days, and the same holds from August, so this integer
  // formula finds the month with March as 0. Day 306 gives 1532 / 153 = 10, January; months 10 and
  // 11 belong to the next calendar year, hence the 1 added to the year below.
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  const unsigned month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

// Rounds down for a positive divisor, where plain division rounds toward zero: -1 by 86400 gives
// -1, not 0, so a second before 1970 falls on the day before.
std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  auto quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// The index text, or "" when the file is missing. Errors: `action` with the index path.
Result<std::string, FileOpError> read_index_text(const std::filesystem::path& index, std::string_view action,
                                                 FileSystem& fs) {
  // Reads at most kMaxBackupIndexBytes. Only a missing file counts as an empty index; any other
  // failure is returned, so that callers which rewrite the index do not replace one they could not
  // read.
  auto text = fs.read_whole_file(index, kMaxBackupIndexBytes);
  if (!text) {
    if (text.error().kind == IoErrorKind::NotFound) return std::string();
    return Err{io_error_with_context(action, index, text.error())};
  }
  if (!is_valid_utf8(*text)) {
    return Err{io_error_with_context(
        action, index, IoError{IoErrorKind::InvalidData, "stream did not contain valid UTF-8"})};
  }
  return std::move(text).value();
}

Result<std::string, FileOpError> read_automatic_index(const std::filesystem::path& index, FileSystem& fs) {
  return read_index_text(index, "could not read automatic full-deck backup index", fs);
}

// Lines that do not parse are left out, and so vanish when the index is next rewritten from the
// entries. File order is kept, which select_kept_backups needs to settle equal times.
std::vector<AutomaticBackupIndexEntry> parse_automatic_index(std::string_view text) {
  std::vector<AutomaticBackupIndexEntry> entries;
  for (auto line : split_lf_lines(text)) {
    if (auto entry = parse_automatic_backup_index_line(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

// A line can carry a name without CR, LF and TAB and a key without CR and LF (TABs in a key read back whole).
bool fits_in_automatic_index(const AutomaticBackupIndexEntry& entry) {
  return fits_in_index_line(entry.backup_name) && !has_line_break(entry.deck_key);
}

// Writes one line per deck, sorted by key. The check looks at entry.deck_key while the map key is
// what gets written, so both must be equal, as they are in the maps built here.
std::string automatic_index_text(const std::map<std::string, AutomaticBackupIndexEntry>& entries) {
  std::string text;
  for (const auto& [key, entry] : entries) {
    if (!fits_in_automatic_index(entry)) continue;
    text += entry.backup_name;
    text += '\t';
    text += std::to_string(entry.seconds);
    text += '\t';
    text += key;
    text += '\n';
  }
  return text;
}

Result<bool, FileOpError> backup_file_exists(const std::filesystem::path& path, FileSystem& fs) {
  auto exists = path_exists(fs, path);
  if (!exists)
    return Err{
        io_error_with_context("could not check automatic full-deck backup file", path, exists.error())};
  return *exists;
}

// The test for files pruning may delete without any index line. The index itself starts with
// "automatic-deck-", so it does not match.
bool is_automatic_backup_file_name(const std::string& name) {
  return is_valid_utf8(name) && name.size() >= 20 && name.starts_with(kAutomaticPrefix) &&
         name.ends_with(".zip");
}

// The recent backup named for the deck in the index, when it exists and is younger than a day.
Result<std::optional<std::filesystem::path>, FileOpError> recent_automatic_backup(
    const std::filesystem::path& folder, const std::string& deck_key, std::int64_t now, FileSystem& fs) {
  auto text = read_automatic_index(folder / kAutomaticIndexName, fs);
  if (!text) return fail(std::move(text).error());
  // The first line with this key decides, and later ones are not looked at. An empty result means
  // a new backup is due, as when the named file has gone or the name is not a plain file name.
  for (const auto& entry : parse_automatic_index(*text)) {
    if (entry.deck_key != deck_key) continue;
    if (!is_plain_file_name(entry.backup_name)) return std::optional<std::filesystem::path>();
    auto path = folder / entry.backup_name;
    auto exists = backup_file_exists(path, fs);
    if (!exists) return fail(std::move(exists).error());
    // A backup made at 1000 is recent until `now` reaches 87400. The time comes from a text file
    // and may be near the top of the range, so the sum is capped there instead of overflowing.
    const auto limit = entry.seconds > std::numeric_limits<std::int64_t>::max() - kAutomaticBackupInterval
                           ? std::numeric_limits<std::int64_t>::max()
                           : entry.seconds + kAutomaticBackupInterval;
    if (*exists && now < limit) return std::optional(path);
    return std::optional<std::filesystem::path>();
  }
  return std::optional<std::filesystem::path>();
}

// What pruning decides: `kept` holds one entry per deck key, `obsolete` the file names to delete.
// A name may be in both, and then `kept` wins.
struct PruneSelection {
  std::map<std::string, AutomaticBackupIndexEntry> kept;
  std::set<std::string> obsolete;
};

// Newest existing backup per deck key; on equal times the later line wins.
Result<PruneSelection, FileOpError> select_kept_backups(const std::filesystem::path& folder,
                                                        const std::vector<AutomaticBackupIndexEntry>& entries,
                                                        FileSystem& fs) {
  PruneSelection selection;
  for (const auto& entry : entries) {
    if (!is_plain_file_name(entry.backup_name)) continue;
    auto exists = backup_file_exists(folder / entry.backup_name, fs);
    if (!exists) return fail(std::move(exists).error());
    // An entry whose file has gone must not take part: it could otherwise displace an older backup
    // that still exists.
    if (!*exists) continue;
    auto [stored, inserted] = selection.kept.try_emplace(entry.deck_key, entry);
    if (inserted) continue;
    // For one deck with times 100, 300 and 200 in file order, 300 displaces 100, and 200 then goes
    // straight to obsolete.
    if (stored->second.seconds <= entry.seconds) {
      selection.obsolete.insert(stored->second.backup_name);
      stored->second = entry;
    } else {
      selection.obsolete.insert(entry.backup_name);
    }
  }
  return selection;
}

// Adds every automatic backup name in the folder, those of kept entries included; the caller
// filters these out again. This is how a bundle that was written but not recorded gets cleaned up.
Result<void, FileOpError> add_unlisted_automatic_backups(const std::filesystem::path& folder,
                                                         PruneSelection& selection, FileSystem& fs) {
  auto kind = fs.file_kind(folder, FollowLinks::Yes);
  if (!kind) return Err{io_error_with_context("could not check backup directory", folder, kind.error())};
  if (*kind == FileKind::Missing) return Ok{};
  auto names = fs.list_folder(folder);
  if (!names) return Err{io_error_with_context("could not read backup directory", folder, names.error())};
  for (const auto& name : *names) {
    if (is_automatic_backup_file_name(name.native())) selection.obsolete.insert(name.native());
  }
  return Ok{};
}

}  // namespace

// The time is read as UTC and cut to the minute, so two backups within one minute share a stamp
// and need a number to tell them apart.
std::string backup_time_stamp(std::int64_t seconds) {
  const auto days = floor_div(seconds, 86400);
  // The remainder is taken directly: days * 86400 overflows at the far ends of the range.
  auto in_day = seconds % 86400;
  // For -1 the remainder is -1 and becomes 86399, which with day -1 gives "1969-12-31-23-59".
  if (in_day < 0) in_day += 86400;
  const auto date = civil_from_days(days);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u-%02u-%02u", static_cast<long long>(date.year),
                date.month, date.day, static_cast<unsigned>(in_day / 3600),
                static_cast<unsigned>(in_day % 3600 / 60));
  return text;
}

// Splits at the first two TABs only, so the key is all that follows, further TABs included.
// "a.zip", "+90" and "k" joined by TABs give the name "a.zip", 90 seconds and the key "k".
std::optional<AutomaticBackupIndexEntry> parse_automatic_backup_index_line(std::string_view line) {
  auto first_tab = line.find('\t');
  if (first_tab == std::string_view::npos) return std::nullopt;
  auto second_tab = line.find('\t', first_tab + 1);
  if (second_tab == std::string_view::npos) return std::nullopt;
  auto time = line.substr(first_tab + 1, second_tab - first_tab - 1);
  auto digits = time;
  // One sign may precede the digits. Checking the rest here refuses "+", "-" and "+-5"; the last
  // would otherwise pass as -5 once the plus is removed below.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  if (time.front() == '+') time.remove_prefix(1);  // from_chars takes a minus sign only
  std::int64_t seconds = 0;
  // Digits alone do not ensure a value that fits: a number beyond 64 bits fails here and the line
  // is refused.
  auto parsed = std::from_chars(time.data(), time.data() + time.size(), seconds);
  if (parsed.ec != std::errc() || parsed.ptr != time.data() + time.size()) return std::nullopt;
  return AutomaticBackupIndexEntry{std::string(line.substr(0, first_tab)),
                                   std::string(line.substr(second_tab + 1)), seconds};
}

std::string default_export_file_name(const std::filesystem::path& deck, std::int64_t now) {
  return name_after_slug(deck, export_stamp_tail(now, false) + std::string(kZipExtension));
}

std::string default_export_with_history_file_name(const std::filesystem::path& deck, std::int64_t now) {
  return name_after_slug(deck, export_stamp_tail(now, true) + std::string(kZipExtension));
}

// Holds no time, so the same deck and key give the same name on each run. The hash of the key
// tells apart decks whose slugs are equal.
std::string automatic_backup_file_name(const std::filesystem::path& deck, const std::string& deck_key) {
  const std::string head = std::string(kAutomaticPrefix) + hash_hex16(path_text_hash(deck_key)) + "-";
  return head + deck_file_slug(deck, head.size() + kZipExtension.size()) + std::string(kZipExtension);
}

// Tries "base.zip", then "base-2.zip" up to "base-9999.zip", for a ".zip" extension. Nothing is
// created or reserved; the answer holds only for the moment of the look-up.
std::filesystem::path unique_numbered_file_name(const std::filesystem::path& folder, std::string_view base,
                                                std::string_view extension, FileSystem& fs) {
  auto is_free = [&fs](const std::filesystem::path& candidate) { return is_free_name(candidate, fs); };
  auto candidate = folder / (std::string(base) + std::string(extension));
  if (is_free(candidate)) return candidate;
  for (int number = 2; number <= kLastNumberedCandidate; ++number) {
    candidate = folder / (std::string(base) + "-" + std::to_string(number) + std::string(extension));
    if (is_free(candidate)) return candidate;
  }
  // This last name is returned without a look-up, so the caller gets a path in any case.
  return folder / (std::string(base) + "-10000" + std::string(extension));
}

std::filesystem::path unique_backup_file_name(const std::filesystem::path& deck,
                                              const std::filesystem::path& folder, std::int64_t now,
                                              FileSystem& fs) {
  return unique_name_after_slug(deck, folder, export_stamp_tail(now, false), fs);
}

std::string unused_export_file_name(const std::filesystem::path& deck, const std::filesystem::path& folder,
                                    std::int64_t now, bool with_history, FileSystem& fs) {
  const std::string tail = export_stamp_tail(now, with_history);
  // The first try reserves no room for a number, so a long slug is cut less than in the numbered
  // names. Only when this name is taken is the slug fitted again with that room.
  std::string name = name_after_slug(deck, tail + std::string(kZipExtension));
  if (is_free_name(folder / name, fs)) return name;
  return path_file_name_text_or(unique_name_after_slug(deck, folder, tail, fs), name);
}

bool is_listed_bundle_backup(const std::filesystem::path& file, FileSystem& fs) {
  const std::filesystem::path folder = folder_or_current(file);
  const std::string name = path_file_name_text_or(file, "");
  for (auto index_name : {kManualIndexName, kAutomaticIndexName}) {
    auto text = read_index_text(folder / index_name, "could not read backup index", fs);
    // An index that cannot be read counts as listing the file, since the opposite cannot be shown.
    // A missing index reads as empty and lists nothing.
    if (!text) return true;
    if (std::ranges::any_of(split_lf_lines(*text),
                            [&name](std::string_view line) { return index_line_names(line, name); }))
      return true;
  }
  return false;
}

// Compares the start and end of the name only. The room reserved must equal that in
// unique_name_after_slug for a tail without history, or a long slug would be cut at another length
// and the deck's own backups would not match.
bool is_backup_file_name_of(const std::filesystem::path& deck, std::string_view name) {
  const std::size_t tail = 1 + backup_time_stamp(0).size();
  const std::string head =
      deck_file_slug(deck, tail + kLongestNumberSuffix.size() + kZipExtension.size()) + "-";
  // The strict comparison demands something between head and extension: for the slug "latin",
  // "latin-.zip" is refused.
  return name.size() > head.size() + kZipExtension.size() && name.starts_with(head) &&
         name.ends_with(kZipExtension);
}

Result<void, FileOpError> append_deck_bundle_backup_index(const std::filesystem::path& deck,
                                                          const std::filesystem::path& bundle,
                                                          FileSystem& fs) {
  auto index = folder_or_current(bundle) / kManualIndexName;
  auto name = path_file_name_text_or(bundle, "unknown-deck-bundle-backup");
  auto key = canonical_path_text(deck);
  auto text = read_index_text(index, "could not read deck bundle backup index", fs);
  if (!text) return fail(std::move(text).error());
  // A TAB or line break in either field would corrupt the line format, so such a backup is left
  // unlisted and the call still succeeds.
  if (!fits_in_index_line(name) || !fits_in_index_line(key)) return Ok{};
  *text += name + "\t" + key + "\n";
  return replaced_without_warning(write_file_atomically(index, *text, fs));
}

Result<BundleWriteResult, FileOpError> write_manual_full_deck_backup(const std::filesystem::path& deck,
                                                                     const std::filesystem::path& folder,
                                                                     std::int64_t now, FileSystem& fs,
                                                                     const ProgressSink& progress) {
  if (auto created = create_backup_folder(folder, fs); !created) return fail(std::move(created).error());
  auto destination = unique_backup_file_name(deck, folder, now, fs);
  auto written = write_deck_bundle(deck, destination, std::nullopt, fs, progress);
  if (!written) return written;
  // When recording fails the error is returned although the bundle is already on disk; it is not
  // removed.
  if (auto recorded = append_deck_bundle_backup_index(deck, destination, fs); !recorded) {
    return fail(std::move(recorded).error());
  }
  return written;
}

// Rebuilds the whole index from its parsed lines, with this deck's entry replaced or added.
// `seconds` is what later calls compare with their own time to see whether the backup is recent.
Result<void, FileOpError> update_automatic_backup_index(const std::filesystem::path& deck,
                                                        const std::filesystem::path& bundle,
                                                        std::int64_t seconds, FileSystem& fs) {
  auto index = folder_or_current(bundle) / kAutomaticIndexName;
  auto text = read_automatic_index(index, fs);
  if (!text) return fail(std::move(text).error());
  std::map<std::string, AutomaticBackupIndexEntry> entries;
  // For repeated keys the last line wins. std::move is only a cast, so deck_key is still intact
  // when it is used to find the slot.
  for (auto& entry : parse_automatic_index(*text)) entries[entry.deck_key] = std::move(entry);
  auto key = canonical_path_text(deck);
  entries[key] = AutomaticBackupIndexEntry{
      path_file_name_text_or(bundle, "unknown-automatic-full-deck-backup"), key, seconds};
  return replaced_without_warning(write_file_atomically(index, automatic_index_text(entries), fs));
}

Result<AutomaticBackupOutcome, FileOpError> write_automatic_full_deck_backup(
    const std::filesystem::path& deck, const std::filesystem::path& review_db, ReviewStore& store,
    const std::filesystem::path& folder, std::int64_t now, FileSystem& fs) {
  if (auto created = create_backup_folder(folder, fs); !created) return fail(std::move(created).error());
  const auto key = canonical_path_text(deck);
  auto recent = recent_automatic_backup(folder, key, now, fs);
  if (!recent) return fail(std::move(recent).error());
  // Leaves before anything is written, so the existing bundle and its index line stay as they are.
  if (*recent) return AutomaticBackupOutcome{AutomaticBackupSkipped{**recent}};

  auto destination = folder / automatic_backup_file_name(deck, key);
  // The review snapshot is added only when the database is a regular file, links followed. If it
  // is missing or cannot be looked up, the deck is still backed up without it.
  auto review_kind = fs.file_kind(review_db, FollowLinks::Yes);
  auto written = review_kind && *review_kind == FileKind::Regular
                     ? write_deck_bundle_with_review_snapshot(deck, review_db, store, destination, fs)
                     : write_deck_bundle(deck, destination, std::nullopt, fs);
  if (!written) return fail(std::move(written).error());
  if (auto recorded = update_automatic_backup_index(deck, destination, now, fs); !recorded) {
    return fail(std::move(recorded).error());
  }
  return AutomaticBackupOutcome{AutomaticBackupWritten{std::move(written).value()}};
}

Result<BackupPruneCounts, FileOpError> prune_automatic_full_deck_backups(const std::filesystem::path& folder,
                                                                         FileSystem& fs) {
  auto index = folder / kAutomaticIndexName;
  auto index_exists = path_exists(fs, index);
  if (!index_exists) {
    return Err{io_error_with_context("could not check automatic full-deck backup index", index,
                                     index_exists.error())};
  }
  // Without an index nothing says which backups to keep, so nothing is deleted. An index that
  // exists but is empty is different: then each automatic backup in the folder is obsolete.
  if (!*index_exists) return BackupPruneCounts{};
  auto text = read_automatic_index(index, fs);
  if (!text) return fail(std::move(text).error());
  auto selection = select_kept_backups(folder, parse_automatic_index(*text), fs);
  if (!selection) return fail(std::move(selection).error());
  if (auto listed = add_unlisted_automatic_backups(folder, *selection, fs); !listed)
    return fail(std::move(listed).error());

  std::set<std::string> kept_names;
  for (const auto& [key, entry] : selection->kept) kept_names.insert(entry.backup_name);
  BackupPruneCounts counts;
  for (const auto& name : selection->obsolete) {
    // A file that a kept line names is never deleted, even when an older line named it too.
    if (kept_names.contains(name) || !is_plain_file_name(name)) continue;
    auto path = folder / name;
    auto exists = backup_file_exists(path, fs);
    if (!exists) return fail(std::move(exists).error());
    if (!*exists) continue;
    if (auto removed = fs.remove_file(path); !removed) {
      return Err{io_error_with_context("could not remove obsolete automatic full-deck backup file", path,
                                       removed.error())};
    }
    ++counts.removed;
  }
  // Written last, after the deletions. If one of them fails, the old index stays, and the next run
  // skips its lines for files already gone.
  if (auto written = write_file_atomically(index, automatic_index_text(selection->kept), fs); !written) {
    return fail(std::move(written).error());
  }
  // Counts deck keys, so two decks whose lines name the same file count as two.
  counts.kept = selection->kept.size();
  return counts;
}

}  // namespace brelin
