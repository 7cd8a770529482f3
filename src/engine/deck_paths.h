// Paths the application derives from the open deck's path.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>

namespace brelin {

// The review database beside a deck file: the deck's folder ("." when the path has none) joined with the
// deck file's stem and ".reviews.sqlite3". A stem that is missing, empty or not valid UTF-8 becomes "deck".
// Touches no file, never fails; callable from any thread.
std::filesystem::path review_db_path_for_deck(const std::filesystem::path& deck_path);

// The longest deck file stem, in bytes, whose review database and the files SQLite keeps beside it (the
// longest being "<db>-journal") fit in file names of `name_limit` bytes; 0 when none does.
std::size_t longest_deck_stem_bytes(std::size_t name_limit);

// True when the review database of `deck_path` and SQLite's files beside it fit in file names of
// `name_limit` bytes. Touches no file.
bool deck_review_names_fit(const std::filesystem::path& deck_path, std::size_t name_limit);

// The files SQLite may keep beside a database: "<db>-wal" and "<db>-shm" of the write-ahead log and the
// rollback journal "<db>-journal". Left beside a database that replaced the one they belonged to, they
// would be read as its own, so whatever replaces or removes a database removes them too. Touches no file.
std::array<std::filesystem::path, 3> sqlite_side_files(const std::filesystem::path& db_path);

}  // namespace brelin
