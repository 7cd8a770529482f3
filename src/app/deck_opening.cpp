// open_deck and its steps, in the order they run.
#include "app/deck_opening.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/opening_ahead.h"
#include "app/status_text.h"
#include "backups/deck_backups.h"
#include "backups/full_deck_backups.h"
#include "backups/restore_journal.h"
#include "engine/deck_format.h"
#include "engine/deck_paths.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_maintenance.h"
#include "engine/review_store_reversals.h"
#include "engine/study_item.h"
#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// What the texts of a failing step need to know.
struct OpeningContext {
  const std::filesystem::path& deck_path;
  const std::filesystem::path& review_db_path;
  Language language;
  // Set once the deck file has been rewritten: a later database failure must not claim it is unchanged.
  bool deck_rewritten = false;
};

std::string database_error_text(const OpeningContext& context, const ReviewStoreError& error) {
  const std::string source = review_store_error_text(error);
  if (context.deck_rewritten) {
    return message_could_not_open_review_database_after_deck_update(context.language, context.review_db_path,
                                                                    source);
  }
  return message_could_not_open_review_database(context.language, context.review_db_path, source);
}

// Steps 2 and 3: the deck file's text, parsed.
Result<Deck, std::string> read_deck_file(const OpeningContext& context, FileSystem& fs) {
  auto text = read_whole_utf8_file(fs, context.deck_path, kMaxDeckFileBytes);
  if (!text)
    return fail(message_could_not_read_deck_file(context.language, context.deck_path, text.error().text));
  auto deck = parse_deck(*text);
  if (!deck) {
    return fail(message_could_not_parse_deck_file(context.language, context.deck_path,
                                                  deck_parse_error_text(deck.error())));
  }
  return std::move(*deck);
}

bool every_card_has_an_id(std::span<const Datum> cards) {
  return std::all_of(cards.begin(), cards.end(), [](const Datum& card) { return card.id.has_value(); });
}

bool deck_may_need_rewrite(const Deck& deck, std::span<const Datum> cards, const DatumKeySet& legacy) {
  return !deck.has_metadata_header || !every_card_has_an_id(cards) || !legacy.empty();
}

// The keys the database holds, when a card lacks an id: one walk over every key serves both the ids in use
// and the history to move. None otherwise, as reading them walks every answer key. Taken from `ahead` when
// it read them for the database as it is.
Result<std::optional<DatumKeySet>, ReviewStoreError> read_stored_keys_for_new_ids(
    std::span<const Datum> cards, ReviewStore& store, OpeningAhead& ahead) {
  if (every_card_has_an_id(cards)) return std::optional<DatumKeySet>();
  if (auto taken = ahead.take_keys(store)) return taken;
  auto keys = list_referenced_keys(store);
  if (!keys) return fail(std::move(keys).error());
  return std::optional<DatumKeySet>(std::move(*keys));
}

// Step 8: an id for every card without one, ascending in deck order, past every id the database remembers.
// Returns whether a card got an id.
Result<bool, ReviewStoreError> give_cards_ids(std::vector<Datum>& cards, DeckHeader& header,
                                              const std::optional<DatumKeySet>& stored_keys) {
  if (!stored_keys) return false;
  CardIdSet used = card_ids_in_use(cards, card_ids_named_by(*stored_keys));
  bool changed = false;
  for (Datum& card : cards) {
    if (card.id) continue;
    auto id = allocate_next_card_id(used, header);
    if (!id) return fail(std::move(id).error());
    used.insert(*id);
    // allocate_next_card_id never hands out the largest id, so the next one exists.
    raise_deck_next_card_id(header, *id + 1);
    card.id = *id;
    changed = true;
  }
  return changed;
}

// Step 9: cards named by a legacy exclusion (by card key or content key) become non-reversible. Returns
// whether a card changed.
bool apply_legacy_reversal_exclusions(std::vector<Datum>& cards, const DatumKeySet& legacy) {
  bool changed = false;
  for (Datum& card : cards) {
    if (card.non_reversible) continue;
    if (legacy.contains(datum_key_for(card)) || legacy.contains(content_datum_key(card))) {
      card.non_reversible = true;
      changed = true;
    }
  }
  return changed;
}

// Step 10: the deck file rewritten with the opened header and cards.
Result<void, std::string> rewrite_deck_file(const OpeningContext& context, const DeckHeader& header,
                                            std::span<const Datum> cards, FileSystem& fs) {
  auto text = write_deck(header.metadata, header.has_metadata_header, cards);
  if (!text) return fail(message_could_not_save_deck(context.language, deck_write_error_text(text.error())));
  if (auto written = write_file_atomically(context.deck_path, *text, fs); !written) {
    return fail(message_could_not_write_file(context.language, context.deck_path, written.error().text));
  }
  return Ok{};
}

std::vector<std::string> collect_non_reversible_card_keys(std::span<const Datum> cards) {
  std::vector<std::string> keys;
  for (const Datum& card : cards) {
    if (card.non_reversible) keys.push_back(datum_key_for(card));
  }
  return keys;
}

// Moves the history of each card's content key, when `stored` holds it, to the card's key. The held keys of
// `options`, when `stored` lists every key the database holds, spare the move its own look-ups.
Result<std::uint64_t, ReviewStoreError> move_stored_content_keys(std::span<const Datum> cards,
                                                                 const DatumKeySet& stored,
                                                                 ReviewStore& store,
                                                                 const DatumKeyMoveOptions& options) {
  std::vector<DatumKeyRename> candidates;
  // Most openings find no content key stored, and forming one for every card costs a hash of its texts.
  for (const Datum& card : stored.empty() ? std::span<const Datum>() : cards) {
    if (!card.id) continue;  // its card key is its content key
    std::string content = content_datum_key(card);
    if (stored.contains(content)) candidates.push_back({std::move(content), datum_key_for(card)});
  }
  // Moving the answers rewrites most of the file in one transaction; a small cache would spill it.
  if (!candidates.empty()) set_page_cache_size(store, PageCacheSize::Large);
  auto renamed = rename_referenced_datum_keys(store, candidates, options);
  if (!renamed) return fail(std::move(renamed).error());
  return renamed->moved_events;
}

// Records `now` as the first-seen time of the cards the check found without one, and hands the records on
// with the times the check read.
Result<void, ReviewStoreError> record_unseen_cards(ReviewStore& store, OpeningCheckReads& reads,
                                                   std::int64_t now) {
  const auto before = trusted_change_marker(store, "card_first_seen");
  auto seen = record_first_seen_batch(store, reads.unseen_keys, now);
  if (!seen) return fail(std::move(seen).error());
  if (reads.answers) {
    take_in_first_seen_records(*reads.answers, reads.unseen_keys, now,
                               {before, trusted_change_marker(store, "card_first_seen")});
  }
  return Ok{};
}

// Steps 11 to 17: the database brought in line with the opened deck. `stored_keys` are the keys read for the
// new ids, if any were. The check's reads come from `ahead` when it read them for the database as it is.
Result<void, ReviewStoreError> bring_review_store_current(std::span<const Datum> cards, ReviewStore& store,
                                                          const std::optional<DatumKeySet>& stored_keys,
                                                          bool had_legacy_exclusions, const Clock& clock,
                                                          CalibrationRecallRule rule, OpeningAhead& ahead,
                                                          OpeningCheckReads& reads, FileSystem& fs) {
  auto moved = stored_keys ? move_stored_content_keys(cards, *stored_keys, store, {&*stored_keys, &fs})
                           : migrate_content_keys_to_card_ids(cards, store, fs);
  if (!moved) return fail(std::move(moved).error());
  if (const auto keys = collect_non_reversible_card_keys(cards); !keys.empty()) {
    if (auto cleared = set_card_reversals_for_keys(store, keys, false); !cleared) return cleared;
  }
  if (auto taken = ahead.take_check(store)) {
    reads = std::move(*taken);
  } else if (auto checked = run_opening_check(store, cards, rule, clock, reads); !checked) {
    return checked;
  }
  // A clock before 1970 skips the purge and the first-seen records; its error is dropped.
  if (const auto now = read_clock_unix_seconds(clock)) {
    if (auto purged = purge_ended_card_states(store, now->unix_seconds); !purged) {
      return fail(std::move(purged).error());
    }
    if (auto seen = record_unseen_cards(store, reads, now->unix_seconds); !seen) return seen;
  }
  if (had_legacy_exclusions) return drop_legacy_reversal_exclusions(store);
  return Ok{};
}

// Step 18: the daily automatic full-deck backup; a failure is the warning it gives, not an error.
std::optional<std::string> write_daily_backup(const OpeningContext& context,
                                              const std::filesystem::path& backup_dir, ReviewStore& store,
                                              const AppServices& services) {
  const auto now = read_clock_unix_seconds(*services.clock);
  std::string error;
  if (!now) {
    error = clock_error_text(now.error());
  } else {
    auto written = write_automatic_full_deck_backup(context.deck_path, context.review_db_path, store,
                                                    backup_dir, now->unix_seconds, *services.fs);
    if (written) return std::nullopt;
    error = file_op_error_text(written.error());
  }
  return message_could_not_write_automatic_backup_warning(context.language, context.deck_path, backup_dir,
                                                          error);
}

// Whether the fold's keys are those of `items`, in the same order: the check folds them in item order.
bool fold_keys_are_items(const DashboardAnswerFold& fold, std::span<const StudyItem> items) {
  const TextKeyIndex& keys = fold.keys();
  if (keys.size() != items.size()) return false;
  for (std::uint32_t number = 0; number < keys.size(); ++number) {
    if (keys.key(number) != items[number].key) return false;
  }
  return true;
}

// Whether the check folded the answers of every key of `items`.
bool fold_holds_every_item(const DashboardAnswerFold& fold, std::span<const StudyItem> items) {
  return std::ranges::all_of(items,
                             [&](const StudyItem& item) { return fold.keys().find(item.key).has_value(); });
}

// Hands the answers the check folded to the card list and the dashboard, when they cover every study item
// of the opened deck; a key they do not hold would cost a read of its own, so the readers then read them
// all. The schedules the check read go to the card list too, when they were read for exactly its items, and
// the first-seen times to the dashboard.
void keep_checked_answers(AppState& state, CheckedAnswers& answers) {
  const std::vector<StudyItem>& items = state.deck.items();
  if (answers.first_seen_marker)
    state.review_read_cache.keep_first_seen_times(items, *answers.first_seen_marker, answers.first_seen);
  const bool exactly_the_items = fold_keys_are_items(*answers.fold, items);
  if (!exactly_the_items && !fold_holds_every_item(*answers.fold, items)) return;
  state.review_read_cache.keep_answer_fold(items, answers.marker, answers.fold);
  if (!exactly_the_items && answers.fold->keys().size() != items.size()) return;
  state.review_read_cache.keep_schedules(items, answers.schedules_marker,
                                         std::make_shared<CardSchedulesByKey>(std::move(answers.schedules)));
}

// The opened deck ready to open: cards with ids, header written, database in line with the deck.
struct OpenedFiles {
  std::vector<Datum> cards;
  DeckHeader header;
  ReviewStore store;
  std::optional<CheckedAnswers> answers;
  std::uint64_t duplicate_prompts = 0;
};

// Stops the readings ahead when it goes out of scope: declared after the opening's own store, so that the
// store's connection closes last, however the opening ends, and folds the write-ahead log into the file.
struct StopReadingsFirst {
  OpeningAhead& ahead;
  ~StopReadingsFirst() { ahead.stop_readings(); }
};

// Steps 4 to 17.
Result<OpenedFiles, std::string> open_and_migrate(OpeningContext& context, Deck deck,
                                                  const std::filesystem::path& backup_dir,
                                                  const SettingsSection& options, const AppServices& services,
                                                  OpeningAhead& ahead) {
  std::vector<Datum> cards = std::move(deck.datums);
  ahead.read_beside(context.review_db_path, cards, options.calibration_recall_rule, *services.clock);
  // Counted while the quick check and the readings run: giving ids and exclusions leave the prompts as they
  // are.
  const std::uint64_t duplicate_prompts = count_duplicate_prompt_cards(cards);
  auto store = open_review_store(context.review_db_path, {}, ahead.quick_check());
  const StopReadingsFirst stop_readings_first{ahead};
  if (!store) return fail(database_error_text(context, store.error()));
  auto legacy = load_legacy_reversal_exclusions(*store);
  if (!legacy) return fail(database_error_text(context, legacy.error()));

  const bool may_need_rewrite = deck_may_need_rewrite(deck, cards, *legacy);
  // Legacy exclusions change cards the readings ahead use.
  if (!legacy->empty()) ahead.drop_card_readings();
  // An opening with nothing to move reads the answers and their key index once each; a large cache would
  // keep a copy of both for the rest of the start. open_deck makes it large again once the reads are done.
  if (!may_need_rewrite) set_page_cache_size(*store, PageCacheSize::Small);
  DeckHeader header = std::move(static_cast<DeckHeader&>(deck));
  bool changed = false;
  if (may_need_rewrite) {
    if (auto backup =
            back_up_deck_by_policy(context.deck_path, backup_dir, options.deck_backup_policy, *services.fs);
        !backup) {
      return fail(message_could_not_write_file(context.language, context.deck_path, backup.error().text));
    }
    changed = !header.has_metadata_header;
    header.has_metadata_header = true;
  }
  auto stored_keys = read_stored_keys_for_new_ids(cards, *store, ahead);
  if (!stored_keys) return fail(database_error_text(context, stored_keys.error()));
  auto given = give_cards_ids(cards, header, *stored_keys);
  if (!given) return fail(database_error_text(context, given.error()));
  changed = *given || changed;
  changed = apply_legacy_reversal_exclusions(cards, *legacy) || changed;
  if (changed) {
    if (auto written = rewrite_deck_file(context, header, cards, *services.fs); !written) {
      return fail(std::move(written).error());
    }
    context.deck_rewritten = true;
  }
  OpeningCheckReads reads;
  if (auto current =
          bring_review_store_current(cards, *store, *stored_keys, !legacy->empty(), *services.clock,
                                     options.calibration_recall_rule, ahead, reads, *services.fs);
      !current) {
    return fail(database_error_text(context, current.error()));
  }
  return OpenedFiles{std::move(cards), std::move(header), std::move(*store), std::move(reads.answers),
                     duplicate_prompts};
}

// The snapshot of the opened cards: the one made beside the quick check when it was made with the same
// reversed keys (the opening changed no card when it was not dropped), else made now.
DeckItems made_or_new_deck_items(OpeningAhead& ahead, std::vector<Datum> cards, DatumKeySet reversed_keys) {
  if (auto made = ahead.take_items(reversed_keys)) return std::move(*made);
  return DeckItems(std::move(cards), std::move(reversed_keys));
}

}  // namespace

Result<AppState, std::string> open_deck(const std::filesystem::path& deck_path,
                                        std::filesystem::path review_db_path, Language language,
                                        const SettingsSection& options, const AppServices& services,
                                        OpeningAhead* ahead) {
  OpeningContext context{deck_path, review_db_path, language};
  if (auto fits = check_deck_name_fits(deck_path, language); !fits) return fail(std::move(fits).error());
  std::filesystem::path backup_dir = app_relative_path("backups", *services.program);
  auto finished =
      finish_interrupted_restore(deck_path, backup_dir, unix_seconds_or_zero(*services.clock), *services.fs);
  if (!finished)
    return fail(message_could_not_finish_interrupted_restore(language, deck_path, finished.error().text));
  auto deck = read_deck_file(context, *services.fs);
  if (!deck) return fail(std::move(deck).error());
  OpeningAhead own_readings;
  OpeningAhead& readings = ahead != nullptr ? *ahead : own_readings;
  auto opened = open_and_migrate(context, std::move(*deck), backup_dir, options, services, readings);
  if (!opened) return fail(std::move(opened).error());

  std::optional<std::string> backup_warning;
  if (options.automatic_full_deck_backup_policy == AutomaticFullDeckBackupPolicy::Daily) {
    backup_warning = write_daily_backup(context, backup_dir, opened->store, services);
  }
  std::string duplicate_warning;
  if (opened->duplicate_prompts > 0) {
    duplicate_warning = message_duplicate_prompt_warning(language, opened->duplicate_prompts);
  }

  auto reversed = list_reversed_card_keys(opened->store);
  if (!reversed) return fail(database_error_text(context, reversed.error()));
  set_page_cache_size(opened->store, PageCacheSize::Large);

  AppState state{.deck_path = deck_path,
                 .review_db_path = std::move(review_db_path),
                 .backup_dir = std::move(backup_dir),
                 .deck = made_or_new_deck_items(readings, std::move(opened->cards), std::move(*reversed)),
                 .deck_metadata = std::move(opened->header),
                 .review_store = std::move(opened->store),
                 .options = options,
                 .language = language,
                 .services = services};
  if (opened->answers) keep_checked_answers(state, *opened->answers);
  if (!state.deck.items().empty()) state.selected_item_key = state.deck.items().front().key;
  state.status_text = join_status_texts(duplicate_warning, backup_warning);
  if (state.review_store.write_ahead_log_unavailable()) {
    state.status_text = join_status_texts(
        state.status_text,
        translate_message(language,
                          "The review database's folder cannot hold a write-ahead log, so Brelin uses the "
                          "slower rollback journal."));
  }
  if (backup_warning) state.startup_warnings.push_back(std::move(*backup_warning));
  if (finished->outcome == InterruptedRestore::SetAside) {
    state.opening_notice = message_interrupted_restore_set_aside(language, deck_path, finished->reason,
                                                                 finished->detail, finished->safety_backup);
  }
  return state;
}

Result<void, std::string> check_deck_name_fits(const std::filesystem::path& deck_path, Language language) {
  const std::size_t limit = file_name_limit(folder_or_current(deck_path));
  if (deck_review_names_fit(deck_path, limit)) return Ok{};
  return fail(message_deck_name_too_long(language, deck_path, limit, longest_deck_stem_bytes(limit)));
}

Result<AppState, std::string> reopen_deck(const std::filesystem::path& deck_path, Language language,
                                          const SettingsSection& options, const AppServices& services) {
  return open_deck(deck_path, review_db_path_for_deck(deck_path), language, options, services);
}

bool start_deck_database_check(OpeningAhead& ahead, const std::filesystem::path& deck_path,
                               const AppServices& services) {
  // The opening finishes an interrupted restore first, which may replace the database.
  if (has_interrupted_restore(deck_path, *services.fs)) return false;
  return ahead.check_database(review_db_path_for_deck(deck_path));
}

Result<AppState, std::string> reopen_deck_checking_ahead(const std::filesystem::path& deck_path,
                                                         Language language, const SettingsSection& options,
                                                         const AppServices& services) {
  OpeningAhead ahead;
  (void)start_deck_database_check(ahead, deck_path, services);
  return open_deck(deck_path, review_db_path_for_deck(deck_path), language, options, services, &ahead);
}

std::filesystem::path choose_startup_deck_path(std::filesystem::path default_path,
                                               std::filesystem::path configured_path, FileSystem& fs) {
  auto kind = fs.file_kind(configured_path, FollowLinks::Yes);
  if (kind && *kind != FileKind::Missing) return configured_path;
  return default_path;
}

Result<std::uint64_t, ReviewStoreError> migrate_content_keys_to_card_ids(std::span<const Datum> cards,
                                                                         ReviewStore& store, FileSystem& fs) {
  // Content keys stay in the database only until their history has moved, so most openings find none and
  // the per-card judgement is skipped.
  auto stored = list_referenced_keys_with_prefix(store, kContentKeyPrefix);
  if (!stored) return fail(std::move(stored).error());
  return move_stored_content_keys(cards, *stored, store, {.fs = &fs});
}

}  // namespace brelin
