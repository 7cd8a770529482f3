// The working texts of the main window in the interface language: frame title, menu titles, menu item and
// submenu labels, the recent-decks entry of the File menu, the ready and review control labels and the items
// of the card-filter choice (deck_view/card_list.h).
//
// apply_main_frame_labels runs at start-up and after a language change; build_recent_decks_menu whenever
// the open deck changes, start-up included.
// Threads: GUI thread only. Nothing here fails: items and windows that are gone are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/program_location.h"
#include "settings/app_config.h"
#include "settings/language.h"
#include "ui/main_frame.h"

namespace brelin {

// An XRC menu item (or submenu) name with its English label.
struct MenuLabel {
  std::string_view name;
  std::string_view label;
};

// The seven menu titles, by menu position, translated.
std::array<std::string, 7> set_menu_titles(Language language);
// The 56 menu item labels in their fixed order, translated.
std::vector<std::pair<std::string_view, std::string>> set_menu_item_labels(Language language);
// The two submenu labels (recent decks, sync), translated.
std::vector<std::pair<std::string_view, std::string>> set_submenu_labels(Language language);

// The three forms of the recent-decks entry.
struct NoRecentDecks {
  friend bool operator==(const NoRecentDecks&, const NoRecentDecks&) = default;
};
struct SingleRecentDeck {
  std::string label;
  friend bool operator==(const SingleRecentDeck&, const SingleRecentDeck&) = default;
};
struct NumberedRecentDecks {
  std::array<std::optional<std::string>, 8> labels;
  friend bool operator==(const NumberedRecentDecks&, const NumberedRecentDecks&) = default;
};
using RecentDeckLabels = std::variant<NoRecentDecks, SingleRecentDeck, NumberedRecentDecks>;

// None for no path, the path alone for one, numbered slots for the first eight of two or more. Ampersands are
// doubled so the toolkit shows them.
RecentDeckLabels recent_deck_menu_labels(std::span<const std::filesystem::path> paths);
// "<slot + 1>. <path>" with ampersands doubled.
std::string numbered_recent_deck_label(std::size_t slot, const std::filesystem::path& path);

// Sets every working text of the frame (title, menus, recent decks, controls, filter choice); the recent
// decks come from brelin.ini beside `program`, without `open_deck`.
void apply_main_frame_labels(const MainFrame& frame, Language language,
                             const std::filesystem::path& open_deck,
                             const ProgramLocation& program = system_program_location());
// The same with the recent decks given (recent_deck_list of a settings file already read).
void apply_main_frame_labels(const MainFrame& frame, Language language,
                             std::span<const std::filesystem::path> recent_decks);

// The one list that both the recent-decks menu and its command count: the recent decks of a read settings
// file without the deck now open; empty without a file.
std::vector<std::filesystem::path> recent_deck_list(const std::optional<AppConfig>& config,
                                                    const std::filesystem::path& open_deck);

// Rebuilds the File menu's recent-decks entry from brelin.ini (beside the executable `program`) as
// recent_deck_list. An unreadable settings file leaves no entry.
void build_recent_decks_menu(const MainFrame& frame, Language language,
                             const std::filesystem::path& open_deck,
                             const ProgramLocation& program = system_program_location());

}  // namespace brelin
