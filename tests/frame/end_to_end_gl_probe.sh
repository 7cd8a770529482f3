#!/usr/bin/env bash
# The real brelin executable opens its window without loading an OpenGL library, unless the user asked the
# toolkit for OpenGL through GDK_GL. Usage: end_to_end_gl_probe.sh <brelin> <voice> (under an X server).
set -euo pipefail
brelin=$1
voice=$2

# shellcheck source=end_to_end_lib.sh
source "$(dirname "$0")/end_to_end_lib.sh"

export SDL_AUDIODRIVER=dummy

# Starts brelin with GDK_GL set to $1 (unset when empty) and says whether it mapped the GLX library.
loads_glx() {
  if [ -n "$1" ]; then GDK_GL=$1 "$folder/brelin" & else env -u GDK_GL "$folder/brelin" & fi
  pid=$!
  wait_for_window "Brelin Review" >/dev/null || fail "the main window did not appear (GDK_GL='$1')"
  local mapped=no
  grep -q 'libGLX' "/proc/$pid/maps" && mapped=yes
  kill "$pid"
  wait "$pid" || true
  pid=
  echo "$mapped"
}

# GDK_GL value | whether the GLX library is loaded
while IFS='|' read -r value expected; do
  [ "$(loads_glx "$value")" = "$expected" ] || fail "with GDK_GL='$value' the GLX library loaded: not $expected"
done <<'CASES'
|no
legacy|yes
CASES
