// The "Remove Inoperative Audio from Deck" command: finds the audio files of the open deck that the player
// will never play, asks, deletes them and reports the counts.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"

namespace brelin {

// Scans the open deck's audio folder (under a shared borrow, released before any box). A failed scan gives
// the error box "Could Not Remove Inoperative Audio"; nothing found gives "No inoperative audio files were
// found."; otherwise the Yes/No question "Remove Inoperative Audio". Yes stops the review audio, deletes the
// files and shows the counts, or the error box. The ready-screen control that had the focus gets it back in
// every case. Neither the deck nor the review database changes.
void remove_inoperative_audio_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

}  // namespace brelin
