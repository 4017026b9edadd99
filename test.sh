#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: each test
# in a process of its own, and each test program once as a whole
# (<program>.WholeProgram), so no test leans on what ran before it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/check-layers.py
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
