// The shared cell of the application state.
#include "app/app_state.h"

#include <utility>

#include "settings/translations.h"

namespace brelin {

AppStateCell make_app_state_cell(AppState state) {
  return std::make_shared<SharedCell<AppState>>("the application state", std::move(state));
}

// The English sentence is itself the lookup key, next to the language's code, and the result is
// copied into a string the caller owns.
std::string card_modifications_refused_text(Language language) {
  return std::string(lookup_translation(language_code(language),
                                        "Card modifications are only allowed before a cycle starts."));
}

}  // namespace brelin
