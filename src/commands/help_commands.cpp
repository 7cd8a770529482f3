/*
 * Turns each Help menu entry into a URL and hands it to the browser through the port, with an
 * error box when the target fails its check or the browser call returns false. Language and
 * services are copied out of the state first, so no borrow is held while a box or the browser
 * opens. The two web pages share one path and differ only in their translation key and texts; the
 * guide has its file checked on disk instead.
 */
#include "commands/help_commands.h"

#include <algorithm>
#include <string>

#include "platform/file_ops.h"
#include "platform/web_browser.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

struct HelpValues {
  Language language = Language::English;
  AppServices services{};
};

HelpValues copy_help_values(const AppStateCell& cell) {
  auto state = cell->borrow();
  return {state->language, state->services};
}

using FailureText = std::string (*)(Language, std::string_view);

// The address is looked up like any other translation, so a language can have its own page. The
// check stands left of the &&, so an address that fails it never reaches the browser.
void open_program_page(const AppStateCell& cell, UiPort& ui, std::string_view address_key,
                       std::string_view caption, FailureText failure_text) {
  const HelpValues values = copy_help_values(cell);
  const std::string url(lookup_translation(language_code(values.language), address_key));
  const bool opened = is_program_page_address(url) && ui.open_url_in_browser(url);
  if (!opened) {
    show_error_message(ui, translate_message(values.language, caption), failure_text(values.language, url));
  }
}

}  // namespace

bool is_program_page_address(std::string_view url) {
  if (!url.starts_with(kProgramPagesPrefix)) return false;
  // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 there, compare below
  // the space and be refused as a control character.
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7F;
  });
}

void open_user_guide_command(const AppStateCell& cell, UiPort& ui, ScreenPort&, const SettingsStorage&) {
  const HelpValues values = copy_help_values(cell);
  const Language language = values.language;
  const std::filesystem::path guide =
      app_relative_path(std::string(lookup_translation(language_code(language), "docs/user-guide.html")),
                        *values.services.program);
  const std::string caption = translate_message(language, "Could not open user guide");
  auto kind = values.services.fs->file_kind(guide, FollowLinks::Yes);
  if (!kind || *kind == FileKind::Missing) {
    return show_error_message(ui, caption, message_user_guide_not_found(language, guide));
  }
  if (!ui.open_url_in_browser(file_url_of_path(guide))) {
    show_error_message(ui, caption, message_could_not_open_user_guide(language, guide));
  }
}

void report_bug_command(const AppStateCell& cell, UiPort& ui, ScreenPort&, const SettingsStorage&) {
  open_program_page(cell, ui, kBugReportPageAddress, "Could not open bug report page",
                    message_could_not_open_bug_report_page);
}

void project_wiki_command(const AppStateCell& cell, UiPort& ui, ScreenPort&, const SettingsStorage&) {
  open_program_page(cell, ui, kProjectWikiAddress, "Could not open project wiki",
                    message_could_not_open_project_wiki);
}

}  // namespace brelin
