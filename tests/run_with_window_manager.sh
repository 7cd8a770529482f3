#!/usr/bin/env bash
# Runs one command under a virtual X server of its own with a window manager (openbox) that frames its windows.
BRELIN_XVFB_WINDOW_MANAGER=openbox exec "$(dirname "$0")/run_under_xvfb.sh" "$@"
