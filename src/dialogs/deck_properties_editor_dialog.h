// The deck properties editor window: loads dialog_deck_properties_editor over the metadata copy and the
// installed voices, refuses what Save may not keep and returns the draft.
#pragma once

#include <optional>

#include <wx/window.h>

#include "audio/voice_list.h"
#include "dialogs/deck_properties_editor.h"

namespace brelin {

// Modal on `parent`, over `voices` (taken by the caller as the dialog opens; when none could be listed, the
// status label says why and the voice boxes only take typed text). The draft after Save, none after Cancel,
// Escape or the close box. "Make Independent Copy" asks first and prepares a new random UUID that only the
// draft carries. The dialog is destroyed before the call returns; a missing XRC resource or control ends the
// program. GUI thread only, with no borrow of the application state held.
std::optional<DeckPropertiesDraft> show_deck_properties_editor_dialog(
    wxWindow* parent, const DeckPropertiesInput& input, const Result<VoiceList, VoiceListError>& voices);

}  // namespace brelin
