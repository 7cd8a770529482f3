// The key-bearing tables and the small statements the listings, the scrub and the key moves share. Internal
// to the review store's sources.
//
// Threads: on the thread that owns the store, as every store operation.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "engine/review_store.h"
#include "engine/review_store_error.h"

namespace brelin::key_tables {

inline constexpr std::string_view kLegacyExclusions = "legacy_card_reversal_exclusions";

// The key-bearing tables, in the order the listings and the rename visit them.
inline constexpr std::array<std::string_view, 6> kKeyTables = {
    "review_events", "card_schedules", "card_states", "card_first_seen", "card_reversals", kLegacyExclusions};

[[nodiscard]] Result<bool, ReviewStoreError> legacy_exclusions_exist(ReviewStore& store);

// The tables of kKeyTables that this database has, in that order, asked of the schema in one query.
[[nodiscard]] Result<std::vector<std::string_view>, ReviewStoreError> existing_key_tables(ReviewStore& store);

// Runs one statement without parameters and returns the rows it changed itself.
[[nodiscard]] Result<std::uint64_t, ReviewStoreError> run_counting_changes(ReviewStore& store,
                                                                           std::string_view sql);

// The first column of the first row of a counting query; 0 without a row.
[[nodiscard]] Result<std::uint64_t, ReviewStoreError> count_rows(ReviewStore& store, std::string_view sql);

}  // namespace brelin::key_tables
