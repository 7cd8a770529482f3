// The six confirmation questions of the maintenance commands: Yes/No boxes whose title and message are
// translated here; each is true only when the user answered Yes.
//
// Threads: the GUI thread, with no borrow of the application state held.
#pragma once

#include <cstdint>
#include <string_view>

#include "commands/ui_port.h"
#include "settings/language.h"

namespace brelin {

bool confirm_scrub_review_database(UiPort& ui, Language language, bool review_db_backups_off,
                                   bool retained_backup_exists);
bool confirm_wipe_backup_directory(UiPort& ui, Language language, std::string_view backup_dir_text);
bool confirm_reclaim_database_space(UiPort& ui, Language language, bool review_db_backups_off);
bool confirm_resolve_duplicate_prompts(UiPort& ui, Language language, std::uint64_t prompt_group_count,
                                       std::uint64_t card_count);
bool confirm_undo_last_bulk_reversal(UiPort& ui, Language language, std::uint64_t reverse_card_count,
                                     bool retained_backup_exists);
bool confirm_make_cards_reversible(UiPort& ui, Language language, std::uint64_t eligible_card_count,
                                   bool retained_backup_exists);

}  // namespace brelin
