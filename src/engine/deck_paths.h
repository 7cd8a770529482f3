// Paths the application derives from the open deck's path.
#pragma once

#include <array>
#include <filesystem>

namespace brelin {

// The review database beside a deck file: the deck's folder ("." when the path has none) joined with the
// deck file's stem and ".reviews.sqlite3". A stem that is missing, empty or not valid UTF-8 becomes "deck".
// Touches no file, never fails; callable from any thread.
std::filesystem::path review_db_path_for_deck(const std::filesystem::path& deck_path);

// The files SQLite may keep beside a database: "<db>-wal" and "<db>-shm" of the write-ahead log and the
// rollback journal "<db>-journal". Left beside a database that replaced the one they belonged to, they
// would be read as its own, so whatever replaces or removes a database removes them too. Touches no file.
std::array<std::filesystem::path, 3> sqlite_side_files(const std::filesystem::path& db_path);

}  // namespace brelin
