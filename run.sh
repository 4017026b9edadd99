#!/usr/bin/env bash
# Installs what is missing, builds Tesselor (the program and the viewer
# archives beside it, not the tests: ./test.sh builds those) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh tesselor viewer_archives
exec build/app/tesselor "$@"
