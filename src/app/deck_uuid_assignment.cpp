#include "app/deck_uuid_assignment.h"

#include <utility>

#include "app/deck_header_save.h"

namespace brelin {

Result<std::string, std::string> ensure_deck_uuid(AppState& state, DeckUuidSource new_uuid) {
  if (auto existing = get_deck_uuid(state.deck_metadata)) return std::move(*existing);
  auto uuid = new_uuid();
  if (!uuid) return fail(uuid_generation_error_text(uuid.error()));
  DeckHeader header = state.deck_metadata;
  set_deck_uuid(header, *uuid);
  // The save's own status message belongs to the properties editor, not to this step.
  std::string status = std::move(state.status_text);
  auto saved = save_deck_properties(state, std::move(header));
  state.status_text = std::move(status);
  if (!saved) return fail(std::move(saved).error());
  return std::move(*uuid);
}

}  // namespace brelin
