#include "app/review_db_maintenance.h"

#include <utility>

#include "app/card_keys.h"
#include "app/deck_header_save.h"
#include "app/status_text.h"
#include "backups/review_db_backups.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_check.h"
#include "engine/review_store_maintenance.h"
#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

bool backups_off(const AppState& state) {
  return state.options.review_db_backup_policy == ReviewDbBackupPolicy::Off;
}

// The retained backup on the state's own connection, when the policy asks for it; the failure's own text
// otherwise. A session start's copy still running is waited for first: one writer of the copy at a time.
Result<void, std::string> refresh_retained_backup(AppState& state) {
  finish_session_start_backup(state);
  if (backups_off(state)) return Ok{};
  auto backup =
      backup_review_database(state.review_db_path, state.backup_dir, state.review_store, *state.services.fs);
  if (!backup) return fail(file_op_error_text(backup.error()));
  return Ok{};
}

std::string session_start_warning(const AppState& state, const std::string& error) {
  return message_could_not_back_up_review_database_warning(
      state.language, path_display_text(state.review_db_path), path_display_text(state.backup_dir), error);
}

// A copy of the session start on a thread of its own: a new one, or the running one asked to copy again
// after its current run (which keeps the later state without waiting for it). False when none can run
// there.
bool copy_on_worker(AppState& state, const SessionStartBackup::Ended& ended) {
  if (state.review_store.write_ahead_log_unavailable()) return false;
  if (state.session_start_backup && state.session_start_backup->copy_again()) return true;
  // An ended copy's outcome belongs to a start that this one supersedes.
  state.session_start_backup.reset();
  state.session_start_backup =
      SessionStartBackup::start(state.review_db_path, state.backup_dir, *state.services.fs, ended);
  return state.session_start_backup != nullptr;
}

// The header with next_card_id past every id in use, written to the deck file only when that changes it.
Result<void, std::string> make_header_current(AppState& state) {
  DeckHeader header = state.deck_metadata;
  if (auto raised = raise_next_card_id_past_used_ids(state, header, state.deck.cards()); !raised)
    return raised;
  if (header == state.deck_metadata) return Ok{};
  if (auto written = write_deck_file(state, header, state.deck.cards()); !written) return written;
  state.deck_metadata = std::move(header);
  return Ok{};
}

Result<std::int64_t, std::string> read_now(const AppState& state) {
  auto now = read_clock_unix_seconds(*state.services.clock);
  if (!now) return fail(std::string(clock_error_text(now.error())));
  return now->unix_seconds;
}

// The deck's parent keys, and the active keys: those plus the reverse key of every reversed card.
struct DeckKeys {
  DatumKeySet parents;
  DatumKeySet active;
};

Result<DeckKeys, std::string> collect_scrub_keys(const AppState& state) {
  DeckKeys keys;
  for (const Datum& card : state.deck.cards()) keys.parents.insert(datum_key_for(card));
  keys.active = keys.parents;
  for (const std::string& parent : state.deck.reversed_keys()) {
    if (keys.parents.contains(parent)) keys.active.insert(reverse_datum_key(parent));
  }
  return keys;
}

}  // namespace

Result<std::uint64_t, std::string> scrub_review_database_of_deck(AppState& state) {
  if (state.session) return fail(card_modifications_refused_text(state.language));
  if (auto current = make_header_current(state); !current) return fail(std::move(current).error());
  auto now = read_now(state);
  if (!now) return fail(std::move(now).error());
  if (auto backed_up = back_up_review_database_before_change(state); !backed_up)
    return fail(backed_up.error());
  auto purged = purge_ended_card_states_of_deck(state, *now);
  if (!purged) return fail(std::move(purged).error());
  auto keys = collect_scrub_keys(state);
  if (!keys) return fail(std::move(keys).error());
  auto counts = scrub_review_database(state.review_store, keys->active, keys->parents);
  if (!counts) return fail(review_store_error_text(counts.error()));
  if (auto checked = check_review_store(state.review_store, state.deck.cards()); !checked) {
    return fail(review_store_error_text(checked.error()));
  }
  // The scrub removes the reversal rows of cards the deck no longer has.
  if (auto reloaded = reload_deck_reversals(state); !reloaded) return fail(std::move(reloaded).error());
  const std::uint64_t removed_rows = total_scrubbed_rows(*counts) + *purged;
  state.status_text = message_scrubbed_review_database(state.language, removed_rows);
  return removed_rows;
}

Result<void, std::string> reclaim_review_database_space_of_deck(AppState& state) {
  if (state.session) return fail(card_modifications_refused_text(state.language));
  auto now = read_now(state);
  if (!now) return fail(std::move(now).error());
  if (auto purged = purge_ended_card_states_of_deck(state, *now); !purged) return fail(purged.error());
  // The copy's long read would hold back the checkpoint that follows the compaction.
  finish_session_start_backup(state);
  if (auto reclaimed = reclaim_review_database_space(state.review_store); !reclaimed) {
    return fail(review_store_error_text(reclaimed.error()));
  }
  state.status_text = lookup_translation(language_code(state.language), "Reclaimed review database space.");
  return Ok{};
}

Result<std::uint64_t, std::string> purge_ended_card_states_of_deck(AppState& state, std::int64_t now) {
  auto purged = purge_ended_card_states(state.review_store, now);
  if (!purged) return fail(review_store_error_text(purged.error()));
  return *purged;
}

Result<void, std::string> back_up_review_database_before_change(AppState& state) {
  if (auto refreshed = refresh_retained_backup(state); !refreshed) {
    return fail(
        message_could_not_back_up_review_database(state.language, path_display_text(state.review_db_path),
                                                  path_display_text(state.backup_dir), refreshed.error()));
  }
  return Ok{};
}

std::optional<std::string> back_up_review_database_on_session_start(AppState& state,
                                                                    const std::string& start_text,
                                                                    const SessionStartBackup::Ended& ended) {
  state.session_start_text = start_text;
  if (backups_off(state)) return std::nullopt;
  if (copy_on_worker(state, ended)) return std::nullopt;
  if (auto refreshed = refresh_retained_backup(state); !refreshed) {
    return session_start_warning(state, refreshed.error());
  }
  return std::nullopt;
}

bool take_ended_session_start_backup(AppState& state) {
  if (!state.session_start_backup || !state.session_start_backup->over()) return false;
  finish_session_start_backup(state);
  return true;
}

void finish_session_start_backup(AppState& state) {
  if (!state.session_start_backup) return;
  const std::optional<std::string> error = state.session_start_backup->wait();
  state.session_start_backup.reset();
  if (!error) return;
  state.pending_warning = session_start_warning(state, *error);
  // The warning joins the start's sentence while that is still what the status line says.
  if (state.status_text == state.session_start_text)
    state.status_text = join_status_texts(state.session_start_text, state.pending_warning);
}

}  // namespace brelin
