#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#
#   ./test.sh [ctest options]   the gcc build (build/): each test in a process
#                               of its own, and each test program once as a
#                               whole (<program>.WholeProgram), so no test
#                               leans on what ran before it
#   ./test.sh --sanitized       what CI runs: one clang build under the
#                               sanitizers (scripts/sanitize.sh): every test
#                               program whole, then every fuzz target
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/check-layers.py
if [ "${1:-}" = --sanitized ]; then
  shift
  exec scripts/sanitize.sh "$@"
fi
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
