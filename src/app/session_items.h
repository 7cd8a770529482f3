// The study items a session draws from: the sessionable and the flagged available ones among the deck's
// items.
//
// Errors: the review store's English text, untranslated.
// Threads: the GUI thread; the readers of the review database inside an exclusive borrow of the state.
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

// The positions of `items`, ascending, whose key is neither suspended nor deferred past `at_unix_seconds`.
// Errors: the text of the suspension or deferral query.
[[nodiscard]] Result<std::vector<std::size_t>, std::string> list_sessionable_study_items(
    AppState& state, std::span<const StudyItem> items, std::int64_t at_unix_seconds);

// How many study items are sessionable now; a clock before 1970 counts at time 0, so every stored deferral
// counts. Errors: the text of the failing query.
[[nodiscard]] Result<std::uint64_t, std::string> list_active_study_items(AppState& state);

// The sessionable positions of `items`, ascending, whose key is also flagged. Errors: the text of the
// failing query.
[[nodiscard]] Result<std::vector<std::size_t>, std::string> list_flagged_available_items(
    AppState& state, std::span<const StudyItem> items, std::int64_t at_unix_seconds);

// How many flagged items are available now; a clock before 1970 counts at time 0. Errors: the text of the
// failing query.
[[nodiscard]] Result<std::uint64_t, std::string> list_flagged_study_items(AppState& state);

}  // namespace brelin
