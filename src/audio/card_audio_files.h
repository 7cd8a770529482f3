// Where a card's audio lives: "{id}.{prompt|response}.{opus|wav}" in the deck's audio folder, the folder
// beside the deck file named after its stem. Any thread may call these.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/file_system.h"

namespace brelin {

enum class CardSide : std::uint8_t { Prompt = 0, Response = 1 };

// "prompt" or "response".
std::string_view card_side_word(CardSide side);

// One card side's audio file that may be played.
struct AudioRequest {
  std::filesystem::path path;
  std::uint64_t card_id = 0;
  CardSide requested_side = CardSide::Prompt;  // the side shown to the user
  CardSide file_side = CardSide::Prompt;       // the side whose file plays (the other one for a reverse item)
  bool is_reverse = false;

  // Paths compare component by component.
  friend bool operator==(const AudioRequest&, const AudioRequest&) = default;
};

// The deck file's folder joined with its name without the last extension (decks/deck.brelin-deck gives
// decks/deck; a path without a folder gives the stem alone); none when the path has no file name.
std::optional<std::filesystem::path> deck_audio_folder(const std::filesystem::path& deck_path);

// The audio of one side of a study item: for a reverse item (key ending in ":reverse") the other side of
// its card; the card must have a numeric id ("card:{id}"). The Opus file wins over the WAV file; only a
// regular file counts (a folder of that name is skipped). None when there is no id, no audio folder, or
// no such file; a file-system error counts as no file.
std::optional<AudioRequest> find_card_side_audio_file(const std::filesystem::path& deck_path,
                                                      std::string_view item_key, CardSide requested_side,
                                                      FileSystem& fs = system_file_system());

}  // namespace brelin
