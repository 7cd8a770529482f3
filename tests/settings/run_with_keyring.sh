#!/bin/sh
# Runs a command inside a private D-Bus session with a fresh, unlocked keyring, so credential-store tests
# use a real Secret Service without touching the user's own keyring.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -m 700 "$scratch/run"
HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run" \
  dbus-run-session -- sh -c '
    # The password on standard input creates and unlocks the login keyring, the default collection.
    printf "throw-away" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' keyring-session "$@"
