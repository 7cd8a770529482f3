// Upkeep of the open deck's review database: the scrub of dormant rows, the reclaim of free space, the purge
// of ended card states, and the retained review-database backup taken before bulk changes and at session
// starts (both only with the review_db_backup_policy OnSessionStart).
//
// Database failures come back as the review store's plain English text; the other texts are translated.
// `status_text` changes only on success.
//
// Threads: the GUI thread, inside the caller's borrow of the application state; the window waits while the
// database is scrubbed and compacted, and while a session start's copy, still running on its own thread,
// is waited for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "common/result.h"

namespace brelin {

// Makes the header's next_card_id current (writing the deck file only when it changes), refreshes the
// retained backup, purges ended card states and deletes every row of keys that are no longer the deck's
// (parent keys of the cards, plus the reverse keys of reversed cards), then checks the database. Returns the
// rows removed and sets the status "Scrubbed review database and removed {removed_rows} dormant row(s).".
// Errors: the refusal while a session runs; the texts of the header raise and the deck write; the clock's
// text before 1970; the backup failure (nothing of the database changed); the store's text.
[[nodiscard]] Result<std::uint64_t, std::string> scrub_review_database_of_deck(AppState& state);

// Purges ended card states and compacts the database file (no backup first; a session start's copy still
// running is waited for, since its read would hold back the checkpoint); status "Reclaimed review
// database space.". Errors: the refusal while a session runs, the clock's text, the store's text.
[[nodiscard]] Result<void, std::string> reclaim_review_database_space_of_deck(AppState& state);

// Deletes the card states that have ended at `now` (deferrals ending later stay) and returns how many.
// Errors: the store's text.
[[nodiscard]] Result<std::uint64_t, std::string> purge_ended_card_states_of_deck(AppState& state,
                                                                                 std::int64_t now);

// Refreshes the retained backup before a bulk change of review rows (after a session start's copy still
// running; a failure of that copy becomes its warning as finish_session_start_backup says). Errors: "Could
// not back up review database {review_db_path} to {backup_dir}: {error}\n\nThe database-changing operation
// was stopped before making changes.", which the caller returns without changing anything.
[[nodiscard]] Result<void, std::string> back_up_review_database_before_change(AppState& state);

// Refreshes the retained backup at a session start whose status sentence is `start_text`. In write-ahead-log
// mode the copy runs on a thread of its own (SessionStartBackup) and `ended` runs there when it is over;
// a copy still running from an earlier start copies once more instead. Otherwise, or when no thread can be
// had, the copy is taken here. A failure here becomes the warning "Warning: could not back up review
// database ... Review can continue, but the retained database backup was not refreshed." for
// `pending_warning`; a failure on the thread becomes it when the copy is finished. None when the policy is
// Off (no copy, no thread), on success and while the copy runs.
std::optional<std::string> back_up_review_database_on_session_start(AppState& state,
                                                                    const std::string& start_text,
                                                                    const SessionStartBackup::Ended& ended);

// Finishes the session start's copy when it is over (true), as finish_session_start_backup; false, and
// nothing changes, when none runs or it still runs.
bool take_ended_session_start_backup(AppState& state);

// Waits for the session start's copy, if one runs or is not yet finished. Its failure becomes the warning
// above in `pending_warning`, joined to the start's sentence in `status_text` while that still stands
// alone. Every other writer of the retained copy calls this first, and so does whatever closes, replaces
// or moves the database.
void finish_session_start_backup(AppState& state);

}  // namespace brelin
