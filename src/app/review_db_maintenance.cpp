#include "app/review_db_maintenance.h"

#include <utility>

#include "app/card_keys.h"
#include "app/deck_header_save.h"
#include "backups/review_db_backups.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_check.h"
#include "engine/review_store_maintenance.h"
#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// The retained backup, when the policy asks for it; the failure's own text otherwise.
Result<void, std::string> refresh_retained_backup(AppState& state) {
  if (state.options.review_db_backup_policy == ReviewDbBackupPolicy::Off) return Ok{};
  auto backup =
      backup_review_database(state.review_db_path, state.backup_dir, state.review_store, *state.services.fs);
  if (!backup) return fail(file_op_error_text(backup.error()));
  return Ok{};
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

std::optional<std::string> back_up_review_database_on_session_start(AppState& state) {
  if (auto refreshed = refresh_retained_backup(state); !refreshed) {
    return message_could_not_back_up_review_database_warning(
        state.language, path_display_text(state.review_db_path), path_display_text(state.backup_dir),
        refreshed.error());
  }
  return std::nullopt;
}

}  // namespace brelin
