/*
 * Finds the audio file for one side of a card. The item key gives the card id and the side to look
 * for, the deck path gives the folder, and together they form the candidate names that are checked
 * on disk. A step that yields nothing ends the search with none.
 */
#include "audio/card_audio_files.h"

#include <array>
#include <string>

#include "engine/study_item.h"
#include "platform/file_ops.h"

namespace brelin {
namespace {

CardSide other_side(CardSide side) {
  return side == CardSide::Prompt ? CardSide::Response : CardSide::Prompt;
}

bool is_regular_file(FileSystem& fs, const std::filesystem::path& path) {
  // Links are followed, so a link to a regular file counts as one.
  auto kind = fs.file_kind(path, FollowLinks::Yes);
  return kind && *kind == FileKind::Regular;
}

}  // namespace

std::string_view card_side_word(CardSide side) { return side == CardSide::Prompt ? "prompt" : "response"; }

std::optional<std::filesystem::path> deck_audio_folder(const std::filesystem::path& deck_path) {
  const std::optional<std::filesystem::path> name = path_file_name(deck_path);
  if (!name) return std::nullopt;
  std::filesystem::path stem = name->stem();
  // Joining an empty stem to the parent would name the folder that holds the deck itself.
  if (stem.empty()) return std::nullopt;
  return deck_path.parent_path() / stem;
}

std::optional<AudioRequest> find_card_side_audio_file(const std::filesystem::path& deck_path,
                                                      std::string_view item_key, CardSide requested_side,
                                                      FileSystem& fs) {
  const std::optional<std::string_view> parent = strip_reverse_suffix(item_key);
  const bool is_reverse = parent.has_value();
  const std::optional<std::uint64_t> card_id = parse_card_id_key(parent.value_or(item_key));
  if (!card_id) return std::nullopt;
  const std::optional<std::filesystem::path> folder = deck_audio_folder(deck_path);
  if (!folder) return std::nullopt;
  // For the key "card:7:reverse" with the prompt side requested, the names tried are
  // "7.response.opus" and then "7.response.wav".
  const CardSide file_side = is_reverse ? other_side(requested_side) : requested_side;
  const std::string base = std::to_string(*card_id) + "." + std::string(card_side_word(file_side)) + ".";
  for (std::string_view format : std::array<std::string_view, 2>{"opus", "wav"}) {
    std::filesystem::path candidate = *folder / (base + std::string(format));
    if (is_regular_file(fs, candidate)) {
      return AudioRequest{std::move(candidate), *card_id, requested_side, file_side, is_reverse};
    }
  }
  return std::nullopt;
}

}  // namespace brelin
