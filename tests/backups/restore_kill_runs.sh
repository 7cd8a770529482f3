#!/usr/bin/env bash
# The long run of the restore kill test, not run in CI: hundreds of restores killed at random file-system
# calls, then as many killed after random delays, each followed by the next opening's recovery; and each run
# also kills restores in rounds that never reset the folder, with whole restores between them, and a put-back
# at up to that many of its calls (every one of them when it makes fewer).
# Usage: tests/backups/restore_kill_runs.sh [kills per kind, default 400] (after a build; BUILD_DIR as for
# scripts/build). BRELIN_RESTORE_KILL_SEED repeats a run.
set -euo pipefail
cd "$(dirname "$0")/../.."
kills=${1:-400}
test_binary="${BUILD_DIR:-build}/tests/backups/restore_kill_test"
BRELIN_RESTORE_KILLS=$kills "$test_binary"
BRELIN_RESTORE_KILLS=$kills BRELIN_RESTORE_KILL_TIMER=1 "$test_binary"
