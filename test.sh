#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#
#   ./test.sh [ctest options]   the gcc build (build/): each test in a process
#                               of its own, and each test program once as a
#                               whole (<program>.WholeProgram) in a shuffled
#                               order, so no test leans on what ran before it
#   ./test.sh --sanitized       what CI runs (scripts/sanitize.sh): the program
#                               built as ./run.sh builds it, then one clang
#                               build under the sanitizers: every test program
#                               whole in a shuffled order, then every fuzz
#                               target
#
# TESSELOR_TEST_SEED=<n> gives the shuffle's seed (scripts/shuffle.sh).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/check-layers.py
if [ "${1:-}" = --sanitized ]; then
  shift
  exec scripts/sanitize.sh "$@"
fi
scripts/build.sh
source scripts/shuffle.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@" || { failed_digest build; echo "test.sh: $test_order" >&2; exit 1; }
