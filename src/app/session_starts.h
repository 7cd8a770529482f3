// Starting a study session: the scheduled session over the scheduler's queue, the forced session over every
// active item and the session over the flagged items.
//
// Each start reads the clock once: its seconds are the start time and its nanosecond count seeds the order
// of the forced and flagged sessions and of the scheduler's queue. A start reports only through
// `status_text` and, when the review-database backup of the session start failed, `pending_warning`, which
// the caller shows once. That backup usually runs on a thread of its own after the start has returned;
// `backup_ended` then runs on that thread when it is over, and the caller finishes it on its own thread
// (review_db_maintenance.h: take_ended_session_start_backup), which sets the warning then. A successful start
// replaces any running session; a failed one never leaves a new session behind, and drops the running one
// exactly where the failure says so below.
//
// Threads: the GUI thread, with the application state borrowed exclusively; the review database is read and
// written synchronously.
#pragma once

#include "app/app_state.h"

namespace brelin {

// A scheduled session through the study queue, filled up to `minimum_cards_per_session`.
// Failures (status text; the running session):
// - clock before 1970: "Could not start the scheduled study session: {error}"; kept, nothing changes;
// - no cards: "No cards are available to start a study session."; kept;
// - a failing purge of ended card states, reversed-card, schedule, suspension or deferral query:
//   "Could not build the study queue: {error}"; dropped;
// - nothing to ask: the empty-queue text of the minimum (message_no_cards_scheduled); dropped.
void start_scheduled_review(AppState& state, const SessionStartBackup::Ended& backup_ended = {});

// An unscheduled session over every sessionable item in a seeded random order.
// Failures: the clock as for the scheduled start; no cards, or none sessionable: "No cards are available to
// start a study session." (kept); a failing purge: "Could not build the study queue: {error}" (dropped); a
// failing reversed-card, suspension or deferral query: the same text (kept).
void force_start_session(AppState& state, const SessionStartBackup::Ended& backup_ended = {});

// An unscheduled session over the flagged items that are neither suspended nor deferred, in a seeded random
// order; "Started an unscheduled study session through {total_cards} flagged card(s).".
// Failures: clock before 1970: "Could not build the study queue: {error}" (kept, nothing changes); no cards
// or no flagged available item: "No flagged cards are available to study." (kept); a failing purge: "Could
// not build the study queue: {error}" (dropped); a failing query after it: the same text (kept).
void start_flagged_review(AppState& state, const SessionStartBackup::Ended& backup_ended = {});

}  // namespace brelin
