/*
 * Builds the texts of the main window as plain values, without touching a window.
 * build_main_window_texts joins three independent parts: labels that depend on the language alone,
 * the recent-deck entry made from the paths, and the login item. Menu item labels come from the
 * command table, so a label changed there shows up here, while control labels and menu titles are
 * written out in this code. The English text is what gets passed to translate_message.
 */
#include "app/main_window_texts.h"

#include "app/menu_commands.h"
#include "app/ready_filters.h"
#include "common/text.h"
#include "platform/file_ops.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// The index is the menu's position in the bar, and window_labels copies by that index into an
// array that also holds seven titles. Reordering or adding a menu means changing both together.
constexpr std::array<std::string_view, 7> kMenuTitles = {"&File",  "&Deck", "&Card", "St&udy",
                                                         "T&ools", "&View", "&Help"};

// An XRC submenu name with its English label.
struct SubmenuLabel {
  std::string_view name;
  std::string_view label;
};

// These two items open submenus and run no command, so the command table has no row to take their
// labels from.
constexpr std::array<SubmenuLabel, 2> kSubmenuLabels = {{
    {"menu_recent_decks", "&Recent Decks"},
    {"menu_sync", "&Sync"},
}};

// A recent deck's menu label: its path shortened to fit the screen, each "&" doubled so it shows as itself.
std::string recent_deck_label(const std::filesystem::path& path) {
  std::string result;
  // Shortening comes before doubling, so the added ampersands do not count towards the shortened
  // length and no doubled pair is cut in half. "R&D" ends up as "R&&D".
  for (char c : shorten_path_for_display(path_display_text(path))) {
    result += c;
    if (c == '&') result += '&';
  }
  return result;
}

// The labelled rows of the command table, then the two submenus.
std::vector<std::pair<std::string_view, std::string>> menu_item_labels(Language language) {
  std::vector<std::pair<std::string_view, std::string>> labels;
  for (const CommandRow& row : command_table()) {
    // Rows without a label are skipped; in the table these are also the rows without an XRC name,
    // such as the tray commands. The names stay views into the constant table, only the labels are
    // new strings.
    if (!row.label.empty()) labels.emplace_back(row.xrc_name, translate_message(language, row.label));
  }
  for (const SubmenuLabel& submenu : kSubmenuLabels) {
    labels.emplace_back(submenu.name, translate_message(language, submenu.label));
  }
  return labels;
}

ControlTexts control_texts(Language language) {
  const auto t = [language](std::string_view english) { return translate_message(language, english); };
  // Designated initializers must follow the order in which ControlTexts declares its fields, and a
  // field left out would silently stay empty. The edit button gets its "&" in front of the
  // translated text, so its first character is the access key in every language.
  ControlTexts texts{
      .cards_heading = t("Cards in this session"),
      .card_list_name = t("Cards in this session"),
      .card_text_filter = t("Fi&lter text"),
      .card_text_filter_name = t("Filter text"),
      .card_filter = t("Card filter"),
      .filter_choice = collect_filter_choice_labels(language, std::nullopt),
      .add_card = t("&Add Card"),
      .edit_card = "&" + t("Edit Selected"),
      .remove_card = t("Remove Selected"),
      .ready_audio = t("Play/Stop Audio (Ctrl+P)"),
      .start = t("&Start"),
      .force_start = t("Force S&tart"),
      .study_flagged = t("Study Flagged"),
      .start_exam = t("Start E&xam"),
      .start_quiz = t("Start Qui&z"),
      .quit = t("&Quit"),
      .prompt_heading = t("Prompt"),
      .response_heading = t("Response"),
      .review_audio = t("Play/Stop Audio (Ctrl+P)"),
      .guess_instruction = t("Guess before response."),
      .reveal_response = t("Reveal Response"),
      .guess_flag_card = t("Flag Card"),
      .guess_defer_card = t("Defer Card until Tomorrow"),
      .feedback_instruction = t("Recall feedback."),
      .feedback_edit_card = t("Edit Card"),
      .feedback_flag_card = t("Flag Card"),
      .guess_end_session = t("0. End this session now"),
      .feedback_end_session = t("0. End this session now"),
      .guesses = {t("1. Don't know"), t("2. Probably don't know"), t("3. Probably know"),
                  t("4. Certainly know")},
      .grades = {t("1. Again"), t("2. Hard"), t("3. Good"), t("4. Easy")},
  };
  return texts;
}

WindowLabels window_labels(Language language) {
  WindowLabels labels;
  labels.title = translate_message(language, "Brelin Review");
  for (std::size_t i = 0; i < kMenuTitles.size(); ++i) {
    labels.menu_titles[i] = translate_message(language, kMenuTitles[i]);
  }
  labels.menu_items = menu_item_labels(language);
  labels.recent_decks_submenu = translate_message(language, "&Recent Decks");
  labels.recent_deck_help = "Open a recently used deck";
  labels.controls = control_texts(language);
  return labels;
}

}  // namespace

RecentDeckLabels recent_deck_menu_labels(std::span<const std::filesystem::path> paths) {
  // A span without paths has no front(), so this case must be settled before the path is read.
  if (paths.empty()) return NoRecentDecks{};
  if (paths.size() == 1) return SingleRecentDeck{recent_deck_label(paths.front())};
  NumberedRecentDecks numbered;
  // Stops at the shorter of the two lists. Three paths fill slots 0 to 2 and leave the others
  // nullopt; of ten paths the last two are dropped.
  for (std::size_t slot = 0; slot < numbered.labels.size() && slot < paths.size(); ++slot) {
    numbered.labels[slot] = numbered_recent_deck_label(slot, paths[slot]);
  }
  return numbered;
}

// Slots count from 0 and labels from 1, so slot 0 gives "1. ". The slot is not checked against the
// eight available.
std::string numbered_recent_deck_label(std::size_t slot, const std::filesystem::path& path) {
  return std::to_string(slot + 1) + ". " + recent_deck_label(path);
}

MainWindowTexts build_main_window_texts(Language language,
                                        std::span<const std::filesystem::path> recent_decks, bool logged_in) {
  // The one flag picks the label and enables the token items, so the two cannot disagree.
  return {window_labels(language),
          recent_deck_menu_labels(recent_decks),
          {translate_message(language, logged_in ? "Log &Out" : "&Log In..."), logged_in}};
}

}  // namespace brelin
