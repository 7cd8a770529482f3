// The Card Details report: a plain text of what a study item is, its marks, how it was answered, when it is
// due, its estimated recall, its stored schedule and every recorded attempt.
//
// Threads: the GUI thread; card_details_text and relative_time_text are pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "common/result.h"
#include "engine/review_store.h"
#include "engine/scheduler.h"
#include "engine/study_item.h"
#include "settings/language.h"

namespace brelin {

struct CardDetailsFlags {
  bool suspended = false;
  bool flagged = false;
  bool deferred = false;        // deferred beyond now
  bool non_reversible = false;  // of the item's card
  bool has_reverse = false;     // a forward item whose card is reversed; never for a reverse item
  bool is_reverse = false;

  friend bool operator==(const CardDetailsFlags&, const CardDetailsFlags&) = default;
};

// "in {duration} ({timestamp})" for a time after `now`, else "{duration} ago ({timestamp})"; the duration
// is exact and at least one second.
std::string relative_time_text(Language language, std::int64_t time, std::int64_t now);

// The report, every line ending in LF. `events` are the item's answers oldest first; `schedule` its stored
// schedule, if any. Never fails.
std::string card_details_text(Language language, std::string_view item_key, const StudyItem& item,
                              std::span<const ReviewEvent> events,
                              const std::optional<CardSchedule>& schedule, const CardDetailsFlags& flags,
                              std::int64_t now);

// The report of the selected study item; none without one (the database is then not read). Only reads.
// Errors: the first failing load's text.
[[nodiscard]] Result<std::optional<std::string>, std::string> selected_card_details_text(AppState& state);

}  // namespace brelin
