#!/usr/bin/env bash
# Runs one command on a 1366 x 768 virtual screen with a window manager, as on a small laptop.
BRELIN_XVFB_SCREEN=1366x768x24 BRELIN_XVFB_WINDOW_MANAGER=openbox exec "$(dirname "$0")/run_under_xvfb.sh" "$@"
