/*
 * Names the review database after the deck file and tells whether those names fit a length limit.
 * Building the path and checking its length both go through review_db_stem, so the length checked
 * is that of the name used. Side files append to the whole database path, so the longest suffix
 * decides the limit.
 */
#include "engine/deck_paths.h"

#include <string>
#include <string_view>

#include "common/text.h"

namespace brelin {
namespace {

// The deck file's stem, or "deck" when there is no usable one ("." and ".." name no file).
std::string review_db_stem(const std::filesystem::path& deck_path) {
  const std::filesystem::path file_name = deck_path.filename();
  if (file_name.empty() || file_name == "." || file_name == "..") return "deck";
  std::string stem = file_name.stem().native();
  if (stem.empty() || !is_valid_utf8(stem)) return "deck";
  return stem;
}

constexpr std::string_view kReviewDbSuffix = ".reviews.sqlite3";
constexpr std::string_view kLongestSideSuffix = "-journal";

}  // namespace

std::size_t longest_deck_stem_bytes(std::size_t name_limit) {
  // The suffixes take 16 + 8 = 24 bytes, so a limit of 255 leaves 231 for the stem; limits up to
  // 24 give 0 instead of wrapping around below zero.
  const std::size_t added = kReviewDbSuffix.size() + kLongestSideSuffix.size();
  return name_limit > added ? name_limit - added : 0;
}

bool deck_review_names_fit(const std::filesystem::path& deck_path, std::size_t name_limit) {
  return review_db_stem(deck_path).size() <= longest_deck_stem_bytes(name_limit);
}

std::filesystem::path review_db_path_for_deck(const std::filesystem::path& deck_path) {
  std::filesystem::path folder = deck_path.parent_path();
  if (folder.empty()) folder = ".";
  return folder / (review_db_stem(deck_path) + std::string(kReviewDbSuffix));
}

std::array<std::filesystem::path, 3> sqlite_side_files(const std::filesystem::path& db_path) {
  const auto with_suffix = [&](const char* suffix) {
    std::filesystem::path side = db_path;
    side += suffix;
    return side;
  };
  return {with_suffix("-wal"), with_suffix("-shm"), with_suffix("-journal")};
}

}  // namespace brelin
