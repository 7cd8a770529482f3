// The study items a session draws from: the deck's items, the sessionable and the flagged available ones
// among them, and the session's current item for the operations that write to the review database.
//
// Items are rebuilt on every call from the deck's cards and the reversed-card keys. Here a failure to read
// those keys is an error, never a quiet fall back to the forward items: an item position names an item only
// within the list it was taken from, so a list without reverse items would put a different card at it.
//
// Errors: the review store's English text, untranslated.
// Threads: the GUI thread, inside a borrow of the application state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "common/result.h"
#include "engine/study_item.h"

namespace brelin {

// The study items of the deck: every card's forward item, followed by its reverse item when the card is
// reversed. Errors: the text of the reversed-card query.
[[nodiscard]] Result<std::vector<StudyItem>, std::string> load_deck_study_items(const AppState& state);

// The positions of `items`, ascending, whose key is neither suspended nor deferred past `at_unix_seconds`.
// Errors: the text of the suspension or deferral query.
[[nodiscard]] Result<std::vector<std::size_t>, std::string> list_sessionable_study_items(
    const AppState& state, std::span<const StudyItem> items, std::int64_t at_unix_seconds);

// How many study items are sessionable now; a clock before 1970 counts at time 0, so every stored deferral
// counts. Errors: the text of the failing query.
[[nodiscard]] Result<std::uint64_t, std::string> list_active_study_items(const AppState& state);

// The sessionable positions of `items`, ascending, whose key is also flagged. Errors: the text of the
// failing query.
[[nodiscard]] Result<std::vector<std::size_t>, std::string> list_flagged_available_items(
    const AppState& state, std::span<const StudyItem> items, std::int64_t at_unix_seconds);

// How many flagged items are available now; a clock before 1970 counts at time 0. Errors: the text of the
// failing query.
[[nodiscard]] Result<std::uint64_t, std::string> list_flagged_study_items(const AppState& state);

// The study item at the session's cursor, for an operation that writes under its key (recording an answer,
// deferring, editing or flagging the current card). None without a session or when the index no longer
// addresses an item. Errors: the text of the reversed-card query; the caller then writes nothing.
[[nodiscard]] Result<std::optional<StudyItem>, std::string> load_current_session_study_item(
    const AppState& state);

}  // namespace brelin
