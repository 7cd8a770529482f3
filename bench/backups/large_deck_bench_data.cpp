/*
 * Builds the large deck on disk and removes it again. The constructor sets root_ before anything
 * else, because deck() and review_db() derive their paths from it, then writes the cards, copies a
 * review database and fills the audio folder. The destructor deletes the whole folder.
 */
#include "large_deck_bench_data.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>

#include "review_store_bench_data.h"

namespace brelin::bench {

namespace {

namespace fs = std::filesystem;

constexpr int kAudioFiles = 2'000;
constexpr std::size_t kAudioFileBytes = 100'000;

// Card ids start at 1: card 0 is written as "prompt 0" with "=1=", the number its audio file
// 1.prompt.opus carries.
std::string deck_text(const std::optional<std::string>& deck_uuid) {
  std::string text;
  if (deck_uuid) text = "deck_version=2\ndeck_uuid=" + *deck_uuid + "\n:::\n";
  for (int card = 0; card < large_deck_cards(); ++card) {
    text += "prompt " + std::to_string(card) + "\n---\nresponse " + std::to_string(card) +
            "\n=" + std::to_string(card + 1) + "=\n";
  }
  return text;
}

}  // namespace

void run_command(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("command failed: " + command);
}

LargeDeck::LargeDeck(std::optional<std::string> deck_uuid) {
  std::string pattern = (fs::temp_directory_path() / "brelin-bundle-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  fs::create_directories(root_ / "decks" / "deck" / "voices");
  std::ofstream(deck()) << deck_text(deck_uuid);
  fs::copy_file(large_review_database().path(), review_db());
  std::mt19937_64 random(42);
  std::string bytes(kAudioFileBytes, '\0');
  for (int file = 0; file < kAudioFiles; ++file) {
    for (auto& byte : bytes) byte = static_cast<char>(random());
    // File 0 becomes voices/1.prompt.opus and file 1 becomes 2.response.opus; one in ten goes to
    // voices, 200 in all.
    auto name = std::to_string(file + 1) + (file % 2 == 0 ? ".prompt.opus" : ".response.opus");
    std::ofstream(root_ / "decks" / "deck" / (file % 10 == 0 ? fs::path("voices") / name : fs::path(name)),
                  std::ios::binary)
        << bytes;
  }
}

LargeDeck::~LargeDeck() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

}  // namespace brelin::bench
