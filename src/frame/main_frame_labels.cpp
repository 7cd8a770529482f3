/*
 * Puts texts in the chosen language on the main window. Fixed English messages go through
 * translate_message and land on menus by position, on menu items by XRC name and on controls
 * through their handles. The recent-decks entry takes another path: its paths are read from the
 * settings file or handed in, turned into one of three label forms, and the old File menu entry is
 * destroyed before a new one is inserted at the same place. A full relabelling ends in the
 * overload that takes a list of paths, while a change of deck can rebuild the recent entry alone.
 */
#include "frame/main_frame_labels.h"

#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "app/ready_filters.h"
#include "commands/command_table.h"
#include "deck_view/card_list.h"
#include "platform/file_ops.h"
#include "settings/app_config.h"
#include "settings/credential_store.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// Matched to the menu bar by index, so the order here must follow the order of the menus. "&File"
// at index 0 is also the menu that rebuild_recent_entry changes.
constexpr std::array<std::string_view, 7> kMenuTitles = {"&File",  "&Deck", "&Card", "St&udy",
                                                         "T&ools", "&View", "&Help"};

// The recent-decks name finds a submenu that still carries its XRC id. One inserted by
// insert_recent_entry has an automatic id instead and gets the same message translated there.
constexpr std::array<MenuLabel, 2> kSubmenuLabels = {{
    {"menu_recent_decks", "&Recent Decks"},
    {"menu_sync", "&Sync"},
}};

constexpr std::string_view kRecentDeckHelp = "Open a recently used deck";

// The length is passed because a string_view need not end in a null character. Bytes that are not
// valid UTF-8 give an empty wxString.
wxString wx_text(std::string_view utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

std::vector<std::pair<std::string_view, std::string>> translated_labels(std::span<const MenuLabel> labels,
                                                                        Language language) {
  std::vector<std::pair<std::string_view, std::string>> result;
  result.reserve(labels.size());
  for (const MenuLabel& entry : labels)
    result.emplace_back(entry.name, translate_message(language, entry.label));
  return result;
}

// A single '&' in a menu label marks the next character as the mnemonic and is not shown, so a
// file called "R&D" has to become "R&&D". Going byte by byte is sound in UTF-8, where '&' never
// occurs inside a longer sequence.
std::string doubled_ampersands(const std::filesystem::path& path) {
  std::string result;
  for (char c : path_display_text(path)) {
    result += c;
    if (c == '&') result += '&';
  }
  return result;
}

void apply_menu_labels(wxMenuBar& menu_bar, Language language) {
  const auto titles = set_menu_titles(language);
  // Bounded by both counts: a menu bar with fewer menus gets the titles that fit, and menus past
  // the seventh keep theirs.
  for (std::size_t position = 0; position < titles.size() && position < menu_bar.GetMenuCount(); ++position) {
    menu_bar.SetMenuLabel(position, wx_text(titles[position]));
  }
  auto apply = [&menu_bar](const std::vector<std::pair<std::string_view, std::string>>& labels) {
    for (const auto& [name, label] : labels) {
      // GetXRCID hands out a fresh id for a name it doesn't know, so an item that isn't in the bar
      // gives a null FindItem and is passed over.
      if (wxMenuItem* item = menu_bar.FindItem(wxXmlResource::GetXRCID(wx_text(name)))) {
        item->SetItemLabel(wx_text(label));
      }
    }
  };
  apply(set_menu_item_labels(language));
  apply(set_submenu_labels(language));
}

template <class Window>
void set_label(const WindowHandle<Window>& handle, Language language, std::string_view english) {
  if (Window* window = handle.get()) window->SetLabel(wx_text(translate_message(language, english)));
}

// Sets the window name, not visible text. It serves the card list and the filter field, whose
// captions are separate static labels.
template <class Window>
void set_name(const WindowHandle<Window>& handle, Language language, std::string_view english) {
  if (Window* window = handle.get()) window->SetName(wx_text(translate_message(language, english)));
}

void apply_control_labels(const MainFrame& frame, Language language) {
  set_label(frame.label_ready_cards_heading, language, "Cards in this session");
  set_name(frame.list_ready_cards, language, "Cards in this session");
  set_label(frame.label_ready_card_text_filter, language, "Fi&lter text");
  // A message of its own, without the '&' of the visible caption, since a window name has no
  // mnemonic.
  set_name(frame.text_ready_card_filter, language, "Filter text");
  set_label(frame.label_ready_card_filter, language, "Card filter");
  if (wxChoice* choice = frame.choice_ready_card_filter.get()) {
    update_card_filter_choice_labels(*choice, collect_filter_choice_labels(language, std::nullopt));
  }
  set_label(frame.button_ready_add_card, language, "&Add Card");
  if (wxButton* edit = frame.button_ready_edit_card.get()) {
    // The mnemonic mark is put in front after translation, so the first letter of the translated
    // text becomes the Alt key: "Edit Selected" gives "&Edit Selected" and Alt+E.
    edit->SetLabel(wx_text("&" + translate_message(language, "Edit Selected")));
  }
  set_label(frame.button_ready_remove_card, language, "Remove Selected");
  set_label(frame.button_ready_audio, language, "Play/Stop Audio (Ctrl+P)");
  set_label(frame.button_start_cycle, language, "&Start");
  set_label(frame.button_force_start_cycle, language, "Force S&tart");
  set_label(frame.button_review_flagged_cards, language, "Study Flagged");
  set_label(frame.button_start_exam, language, "Start E&xam");
  set_label(frame.button_start_quiz, language, "Start Qui&z");
  set_label(frame.button_start_quit, language, "&Quit");
  set_label(frame.label_prompt_heading, language, "Prompt");
  set_label(frame.label_response_heading, language, "Response");
  set_label(frame.button_review_audio, language, "Play/Stop Audio (Ctrl+P)");
  set_label(frame.label_guess_instruction, language, "Guess before response.");
  set_label(frame.button_reveal_response, language, "Reveal Response");
  set_label(frame.button_guess_flag_card, language, "Flag Card");
  set_label(frame.button_guess_defer_card, language, "Defer Card until Tomorrow");
  set_label(frame.label_feedback_instruction, language, "Recall feedback.");
  set_label(frame.button_feedback_edit_card, language, "Edit Card");
  set_label(frame.button_feedback_flag_card, language, "Flag Card");
  set_label(frame.button_guess_0, language, "0. End this session now");
  set_label(frame.button_feedback_0, language, "0. End this session now");
  constexpr std::array<std::string_view, 4> kGuesses = {"1. Don't know", "2. Probably don't know",
                                                        "3. Probably know", "4. Certainly know"};
  constexpr std::array<std::string_view, 4> kGrades = {"1. Again", "2. Hard", "3. Good", "4. Easy"};
  // Index i pairs a button with its caption, whose printed number is i + 1: i = 2 puts "3.
  // Probably know" on a guess button and "3. Good" on a feedback button. The "0." buttons are
  // separate handles and are set above.
  for (std::size_t i = 0; i < 4; ++i) {
    set_label(frame.guess_buttons[i], language, kGuesses[i]);
    set_label(frame.feedback_buttons[i], language, kGrades[i]);
  }
}

// The settings file beside `program`, none when it cannot be read.
std::optional<AppConfig> read_settings_file(const ProgramLocation& program) {
  // Only the state section is wanted: an empty store keeps the desktop keyring out of a menu rebuild.
  InMemoryCredentialStore no_credentials;
  auto config = load_settings(SettingsStorage(app_relative_path(kSettingsFileName, program), no_credentials));
  // The reason for the failure is dropped here. recent_deck_list turns the missing config into an
  // empty list, which removes the recent entry.
  if (!config) return std::nullopt;
  return std::move(*config);
}

// Where the recent entry goes: just after the open-deck item, else position 1 (0 in an empty menu).
std::size_t recent_entry_position(wxMenu& file_menu) {
  // With the open-deck item at position 1 the result is 2. The result never exceeds the item
  // count, so it is valid for an insertion.
  const int open_id = XRCID("menu_open_deck");
  for (std::size_t position = 0; position < file_menu.GetMenuItemCount(); ++position) {
    if (file_menu.FindItemByPosition(position)->GetId() == open_id) return position + 1;
  }
  return file_menu.GetMenuItemCount() == 0 ? 0 : 1;
}

// Destroys the run of recent entries that starts at `position`. The index stays put because each
// Destroy moves the next item into its place; the first item that is neither a submenu nor the
// single-deck item ends the loop. Since a rebuilt submenu has an automatic id, it is recognised by
// being a submenu at all, so an unrelated submenu placed directly after the open-deck item would
// be destroyed too.
void remove_recent_entry(wxMenu& file_menu, std::size_t position) {
  const int submenu_id = XRCID("menu_recent_decks");
  const int first_deck_id = XRCID("menu_recent_deck_1");
  while (position < file_menu.GetMenuItemCount()) {
    wxMenuItem* item = file_menu.FindItemByPosition(position);
    if (item->GetId() != submenu_id && item->GetId() != first_deck_id && !item->IsSubMenu()) break;
    file_menu.Destroy(item);
  }
}

// Slot 0 becomes "menu_recent_deck_1". The id depends on the slot alone, so a rebuilt item has the
// id of the one it replaces and a handler bound to that id on the frame still applies. The menu
// that the item is inserted into or appended to takes ownership.
wxMenuItem* recent_deck_item(wxMenu* parent, std::size_t slot, const std::string& label) {
  const int id = wxXmlResource::GetXRCID(wxString::Format("menu_recent_deck_%zu", slot + 1));
  return new wxMenuItem(parent, id, wx_text(label), wx_text(kRecentDeckHelp));
}

void insert_recent_entry(wxMenu& file_menu, std::size_t position, const RecentDeckLabels& labels,
                         Language language) {
  // NoRecentDecks matches neither branch, so nothing is inserted and the menu stays without an
  // entry. A single deck sits directly in the File menu under the slot 0 id; two or more go into a
  // submenu, which the File menu then owns.
  if (const auto* single = std::get_if<SingleRecentDeck>(&labels)) {
    file_menu.Insert(position, recent_deck_item(&file_menu, 0, single->label));
  } else if (const auto* numbered = std::get_if<NumberedRecentDecks>(&labels)) {
    auto* submenu = new wxMenu;
    for (std::size_t slot = 0; slot < numbered->labels.size(); ++slot) {
      if (numbered->labels[slot]) submenu->Append(recent_deck_item(submenu, slot, *numbered->labels[slot]));
    }
    file_menu.Insert(position, wxID_ANY, wx_text(translate_message(language, "&Recent Decks")), submenu,
                     wx_text(kRecentDeckHelp));
  }
}

// Replaces the recent-decks entry of the File menu with one for `recent`.
void rebuild_recent_entry(const MainFrame& frame, Language language,
                          std::span<const std::filesystem::path> recent) {
  wxFrame* window = frame.frame.get();
  wxMenuBar* menu_bar = window != nullptr ? window->GetMenuBar() : nullptr;
  if (menu_bar == nullptr || menu_bar->GetMenuCount() == 0) return;
  wxMenu& file_menu = *menu_bar->GetMenu(0);
  // Taken before the removal and still right after it, because the items removed lie at or behind
  // this position.
  const std::size_t position = recent_entry_position(file_menu);
  remove_recent_entry(file_menu, position);
  insert_recent_entry(file_menu, position, recent_deck_menu_labels(recent), language);
}

}  // namespace

std::array<std::string, 7> set_menu_titles(Language language) {
  std::array<std::string, 7> titles;
  for (std::size_t i = 0; i < titles.size(); ++i) titles[i] = translate_message(language, kMenuTitles[i]);
  return titles;
}

std::vector<std::pair<std::string_view, std::string>> set_menu_item_labels(Language language) {
  std::vector<std::pair<std::string_view, std::string>> result;
  for (const CommandRow& row : command_table()) {
    // Rows with an empty label are left out, so their menu items keep the text they have.
    if (!row.label.empty()) result.emplace_back(row.xrc_name, translate_message(language, row.label));
  }
  return result;
}

std::vector<std::pair<std::string_view, std::string>> set_submenu_labels(Language language) {
  return translated_labels(kSubmenuLabels, language);
}

// Three paths fill slots 0 to 2 and leave the other five empty; with ten paths the last two are
// dropped.
RecentDeckLabels recent_deck_menu_labels(std::span<const std::filesystem::path> paths) {
  if (paths.empty()) return NoRecentDecks{};
  if (paths.size() == 1) return SingleRecentDeck{doubled_ampersands(paths.front())};
  NumberedRecentDecks numbered;
  for (std::size_t slot = 0; slot < numbered.labels.size() && slot < paths.size(); ++slot) {
    numbered.labels[slot] = numbered_recent_deck_label(slot, paths[slot]);
  }
  return numbered;
}

// Slot 2 with a path shown as "R&D" gives "3. R&&D".
std::string numbered_recent_deck_label(std::size_t slot, const std::filesystem::path& path) {
  return std::to_string(slot + 1) + ". " + doubled_ampersands(path);
}

// The open deck is filtered out before any numbering, so it leaves no gap in the slots.
std::vector<std::filesystem::path> recent_deck_list(const std::optional<AppConfig>& config,
                                                    const std::filesystem::path& open_deck) {
  if (!config) return {};
  return filter_recent_deck_paths(config->recent_decks, open_deck);
}

void apply_main_frame_labels(const MainFrame& frame, Language language,
                             const std::filesystem::path& open_deck, const ProgramLocation& program) {
  apply_main_frame_labels(frame, language, recent_deck_list(read_settings_file(program), open_deck));
}

// Without a frame window nothing is set, the controls included; without a menu bar the title and
// the controls still are.
void apply_main_frame_labels(const MainFrame& frame, Language language,
                             std::span<const std::filesystem::path> recent_decks) {
  wxFrame* window = frame.frame.get();
  if (window == nullptr) return;
  window->SetTitle(wx_text(translate_message(language, "Brelin Review")));
  if (wxMenuBar* menu_bar = window->GetMenuBar()) apply_menu_labels(*menu_bar, language);
  rebuild_recent_entry(frame, language, recent_decks);
  apply_control_labels(frame, language);
}

// Reads the settings file anew at each call, so a list saved just before is picked up. The other
// texts are left alone.
void build_recent_decks_menu(const MainFrame& frame, Language language,
                             const std::filesystem::path& open_deck, const ProgramLocation& program) {
  rebuild_recent_entry(frame, language, recent_deck_list(read_settings_file(program), open_deck));
}

}  // namespace brelin
