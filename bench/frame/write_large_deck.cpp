// Writes the large deck of the benchmarks (BRELIN_BENCH_CARDS cards with their answers, opened once) into
// <folder>/decks, where a brelin executable copied into <folder> opens it at start. Used by
// startup_time.sh to time the real program's start.
#include <filesystem>
#include <iostream>

#include "../app/large_deck_folder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_large_deck <program folder>\n";
    return 2;
  }
  const brelin::bench::LargeDeckFolder& deck = brelin::bench::large_deck_with_ids();
  const std::filesystem::path decks = std::filesystem::path(argv[1]) / "decks";
  std::filesystem::create_directories(decks);
  const auto overwrite = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(deck.deck_path(), decks / deck.deck_path().filename(), overwrite);
  std::filesystem::copy_file(deck.db_path(), decks / deck.db_path().filename(), overwrite);
  return 0;
}
