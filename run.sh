#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Tesselor.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
exec build/app/tesselor "$@"
