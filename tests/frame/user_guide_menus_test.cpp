// Each user guide names menu items and buttons in bold: "Deck → Sync → Log In..." must be a path of the
// loaded menus in the guide's language, and a lone bold name a menu title or a button of the main window.
// A renamed or moved item thus fails here before a reader meets it.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window_texts.h"
#include "frame/frame_fixture.h"

namespace brelin::test {
namespace {

using MenuPath = std::vector<std::string>;

// What the window offers in one language: every menu path (titles first) and every button label.
struct WindowNames {
  std::set<MenuPath> menu_paths;
  std::set<std::string> buttons;
};

void collect_menu(const wxMenu& menu, const MenuPath& parent, std::set<MenuPath>& paths) {
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSeparator()) continue;
    MenuPath path = parent;
    path.push_back(item->GetItemLabelText().utf8_string());
    paths.insert(path);
    if (const wxMenu* submenu = item->GetSubMenu()) collect_menu(*submenu, path, paths);
  }
}

void collect_buttons(const wxWindow& window, std::set<std::string>& buttons) {
  for (const wxWindow* child : window.GetChildren()) {
    if (const auto* button = dynamic_cast<const wxButton*>(child)) {
      buttons.insert(button->GetLabelText().utf8_string());
    }
    collect_buttons(*child, buttons);
  }
}

void collect_window(const MainFrame& frame, WindowNames& names) {
  const wxMenuBar& bar = *frame.frame.get()->GetMenuBar();
  for (std::size_t i = 0; i < bar.GetMenuCount(); ++i) {
    const MenuPath title{bar.GetMenuLabelText(i).utf8_string()};
    names.menu_paths.insert(title);
    collect_menu(*bar.GetMenu(i), title, names.menu_paths);
  }
  collect_buttons(*frame.frame.get(), names.buttons);
}

// The names of the window in `language`, with the Sync menu's login item in both of its states.
WindowNames window_names(const FrameContextRef& context, Language language) {
  WindowNames names;
  for (const bool logged_in : {false, true}) {
    context->screen.draw_window_texts(build_main_window_texts(language, {}, logged_in));
    collect_window(context->frame, names);
  }
  return names;
}

std::string read_guide(const std::string& name) {
  std::ifstream in(std::filesystem::path(BRELIN_DOCS_DIR) / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Every bold text of the guide as a path: split at the arrows, white space runs made one space.
std::vector<MenuPath> bold_paths(const std::string& html) {
  static const std::regex bold("<strong>([\\s\\S]*?)</strong>");
  static const std::regex blanks("\\s+");
  std::vector<MenuPath> paths;
  for (std::sregex_iterator it(html.begin(), html.end(), bold), end; it != end; ++it) {
    std::string text = std::regex_replace((*it)[1].str(), blanks, " ");
    text = std::regex_replace(text, std::regex("&amp;"), "&");
    MenuPath path;
    std::size_t start = 0;
    for (std::size_t arrow; (arrow = text.find("&rarr;", start)) != std::string::npos; start = arrow + 6) {
      path.push_back(trimmed(text.substr(start, arrow - start)));
    }
    path.push_back(trimmed(text.substr(start)));
    paths.push_back(path);
  }
  return paths;
}

std::string joined(const MenuPath& path) {
  std::string text;
  for (const std::string& part : path) text += (text.empty() ? "" : " -> ") + part;
  return text;
}

TEST(UserGuideMenusTest, EveryItemAGuideNamesIsInTheMenusOrButtonsOfItsLanguage) {
  ProgramFolder folder;
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  for (const auto& [language, guide] :
       {std::pair{Language::English, "user-guide.html"}, std::pair{Language::Spanish, "user-guide-es.html"},
        std::pair{Language::Galician, "user-guide-gl.html"}}) {
    const WindowNames names = window_names(*started, language);
    const std::vector<MenuPath> paths = bold_paths(read_guide(guide));
    EXPECT_GT(paths.size(), 30U) << guide;
    for (const MenuPath& path : paths) {
      const bool found =
          names.menu_paths.contains(path) || (path.size() == 1 && names.buttons.contains(path.front()));
      EXPECT_TRUE(found) << guide << " names \"" << joined(path) << "\", which the window does not have";
    }
  }
  destroy_frame(*started);
}

}  // namespace
}  // namespace brelin::test
