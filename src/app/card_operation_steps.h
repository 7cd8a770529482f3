// Steps the card operations share. Internal to src/app.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "app/app_state.h"
#include "app/selection.h"
#include "common/result.h"
#include "settings/translations.h"

namespace brelin::card_steps {

// A copy of the selected study item of a command that changes it (the change replaces the snapshot). Errors:
// the refusal during a session, "There is no selected card to edit.".
inline Result<StudyItem, std::string> selected_item_to_change(const AppState& state) {
  if (state.session) return fail(card_modifications_refused_text(state.language));
  const StudyItem* item = selected_study_item(state);
  if (item == nullptr) return fail(translated_text(state.language, "There is no selected card to edit."));
  return *item;
}

}  // namespace brelin::card_steps
