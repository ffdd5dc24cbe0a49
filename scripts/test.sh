#!/usr/bin/env bash
# Installs what the tests need, builds, starts throw-away test servers on loopback, runs every test, stops the servers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/build.sh build-test RelWithDebInfo -DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=ON

# The servers' connection settings reach the tests through LUMORA_* environment variables.
servers_env=$(mktemp)
here=$(pwd)
cleanup() { bash "$here/scripts/test-servers.sh" stop "$servers_env" || true; rm -f "$servers_env"; }
trap cleanup EXIT
bash scripts/test-servers.sh start "$servers_env"
set -a; . "$servers_env"; set +a

cd build-test
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
