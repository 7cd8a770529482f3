// "Generate Audio": runs the voice program beside the executable over the open deck while the progress
// dialog shows how far it got, then reports its summary or its failure, naming the run's report file.
//
// A deck marked for manual audio, or one without complete voice metadata, is refused before anything runs.
// The command changes no application state; the voice program writes the audio folder and the report. Once
// a run has ended the ready screen is drawn again, so the audio buttons follow the files now there.
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "settings/app_config.h"

namespace brelin {

void generate_audio_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                            const SettingsStorage& settings);

}  // namespace brelin
