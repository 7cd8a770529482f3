// Paths the application derives from the open deck's path.
#pragma once

#include <filesystem>

namespace brelin {

// The review database beside a deck file: the deck's folder ("." when the path has none) joined with the
// deck file's stem and ".reviews.sqlite3". A stem that is missing, empty or not valid UTF-8 becomes "deck".
// Touches no file, never fails; callable from any thread.
std::filesystem::path review_db_path_for_deck(const std::filesystem::path& deck_path);

}  // namespace brelin
