// The main window's own texts as one value: the frame title, the menu titles and item labels, the File
// menu's recent-deck entry, the Sync menu's login item, and the labels of the ready and review controls
// with the items of the card-filter choice. A flow builds it from the language and the settings it holds
// and hands it to ScreenPort::draw_window_texts; the screen model (app/ready_screen_model.h) draws over
// the labels it owns (the card items of the menus, the audio buttons, the headings) afterwards.
//
// Everything here is pure and wx-free. Threads: any.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "settings/language.h"

namespace brelin {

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

// None for no path, the path alone for one, numbered slots for the first eight of two or more. A long path is
// shortened for display (shorten_path_for_display); ampersands are doubled so the toolkit shows them.
RecentDeckLabels recent_deck_menu_labels(std::span<const std::filesystem::path> paths);
// "<slot + 1>. <path>", the path shortened and its ampersands doubled.
std::string numbered_recent_deck_label(std::size_t slot, const std::filesystem::path& path);

// The labels of the ready and review controls, translated.
struct ControlTexts {
  std::string cards_heading;
  std::string card_list_name;  // the accessible names of the list and the text filter
  std::string card_text_filter;
  std::string card_text_filter_name;
  std::string card_filter;
  std::vector<std::string> filter_choice;  // the fifteen items without counts
  std::string add_card;
  std::string edit_card;
  std::string remove_card;
  std::string ready_audio;
  std::string start;
  std::string force_start;
  std::string study_flagged;
  std::string start_exam;
  std::string start_quiz;
  std::string quit;
  std::string prompt_heading;
  std::string response_heading;
  std::string review_audio;
  std::string guess_instruction;
  std::string reveal_response;
  std::string guess_flag_card;
  std::string guess_defer_card;
  std::string feedback_instruction;
  std::string feedback_edit_card;
  std::string feedback_flag_card;
  std::string guess_end_session;
  std::string feedback_end_session;
  std::array<std::string, 4> guesses;  // "1. Don't know" ... "4. Certainly know"
  std::array<std::string, 4> grades;   // "1. Again" ... "4. Easy"

  friend bool operator==(const ControlTexts&, const ControlTexts&) = default;
};

// Everything the language decides: it changes only with the language.
struct WindowLabels {
  std::string title;
  std::array<std::string, 7> menu_titles;  // by menu position
  // The XRC name and translated label of every menu item with a label of its own, then of the two
  // submenus (recent decks, sync).
  std::vector<std::pair<std::string_view, std::string>> menu_items;
  std::string recent_decks_submenu;  // the numbered entry's label
  std::string recent_deck_help;      // English, as every menu help text
  ControlTexts controls;

  friend bool operator==(const WindowLabels&, const WindowLabels&) = default;
};

// The Sync menu's login item: "Log &Out" with the two token items enabled when a login is stored, else
// "&Log In..." with them disabled.
struct SyncLoginItem {
  std::string label;
  bool token_items_enabled = false;

  friend bool operator==(const SyncLoginItem&, const SyncLoginItem&) = default;
};

struct MainWindowTexts {
  WindowLabels labels;
  RecentDeckLabels recent_decks;
  SyncLoginItem login;

  friend bool operator==(const MainWindowTexts&, const MainWindowTexts&) = default;
};

// The texts in `language`, the command table's labels among them: `recent_decks` are the recent decks to
// list (the open deck already left out), `logged_in` whether a sync login is stored.
MainWindowTexts build_main_window_texts(Language language,
                                        std::span<const std::filesystem::path> recent_decks, bool logged_in);

}  // namespace brelin
