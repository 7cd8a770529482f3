// The modal "Generate Audio" dialog that the GUI thread sits in while the voice program runs.
//
// A line of text over a gauge of thousandths. A relay thread (audio/audio_generation_progress.h) receives the
// run's messages and queues the gauge updates through post_to_gui; an update that arrives after the dialog
// has gone does nothing. The dialog has no close box, ignores Escape and vetoes the window manager's close
// request, so it ends only when the run has ended.
#pragma once

#include <wx/window.h>

#include "audio/audio_generation_progress.h"
#include "settings/language.h"

namespace brelin {

// Shows the dialog over `parent` until the run has ended; gives its summary or its failure text, or the
// translated "Audio generation ended without reporting a result." when the relay delivered none. Takes over
// the run. GUI thread; posting (GuiPostingScope) must be open.
[[nodiscard]] AudioGenerationProgressResult show_audio_generation_progress_dialog(wxWindow* parent,
                                                                                  Language language,
                                                                                  AudioGenerationRun run);

}  // namespace brelin
