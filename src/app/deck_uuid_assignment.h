// Giving the open deck its deck UUID, the identity a sync server knows it by.
//
// Threads: the GUI thread, inside the caller's exclusive borrow of the application state.
#pragma once

#include <string>

#include "app/app_state.h"
#include "common/result.h"
#include "engine/deck_uuid.h"

namespace brelin {

// Where a new deck UUID comes from; tests pass a failing one.
using DeckUuidSource = Result<std::string, UuidGenerationError> (*)();

// The deck's UUID. A deck without a valid one gets a new random UUID, saved into the deck file through
// save_deck_properties (with its backup); the status text stays as it was. Success gives the canonical text.
// Errors: uuid_generation_error_text when the random source fails; the texts of save_deck_properties
// (the refusal during a study session, a failed write). On failure the state and the deck file are
// unchanged.
[[nodiscard]] Result<std::string, std::string> ensure_deck_uuid(AppState& state,
                                                                DeckUuidSource new_uuid = generate_random_uuid);

}  // namespace brelin
