#!/usr/bin/env bash
# Builds the program and starts it; it needs no database server (the account store is an embedded SQLite file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
bash scripts/register-odbc-drivers.sh
bash scripts/build.sh build Release -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_BENCH=OFF
exec ./build/app/lumora "$@"
