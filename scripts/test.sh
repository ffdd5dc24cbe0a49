#!/usr/bin/env bash
# Installs what the tests need, builds, starts throw-away test servers on loopback, runs every test, stops the servers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
# Line tables only (-g1): enough for readable failures, much cheaper to compile and link than full debug info.
bash scripts/build.sh build-test RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=ON

# The core's tests, the query window's (closing a window mid-run) and the design area's (boxes that outlive or
# re-list the fields they show), once more under AddressSanitizer and UBSan: memory faults show up there long
# before they crash a user's session. The widget tests run without leak checking, which would report the
# toolkit's own start-up allocations.
core_tests=(sqlcore_common_tests ast_tests nodes_tests sqlcore_parser_engine_tests sqlcore_parser_tests
  metadata_model_tests dialects_generic_universal_tests fuzz_findings_tests builder_model_tests
  builder_services_tests)
window_tests=(app_query_sqlite_test builder_design_tests)
# The builder control's background loads (two refreshes in a row, the builder freed mid-load) under both
# sanitizers; its widget tests run once plainly below.
bash scripts/build.sh build-asan Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DLUMORA_SANITIZE=ON -DLUMORA_BUILD_TESTS=ON \
  -DLUMORA_BUILD_BENCH=OFF --target "${core_tests[@]}" "${window_tests[@]}" builder_control_loading_tests
run_sanitized() {
  local t=$1 bin
  bin=$(find build-asan/tests -type f -name "$t" -perm -u+x | head -n 1)
  echo "== $t under AddressSanitizer"
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$bin" --gtest_brief=1
}
for t in "${core_tests[@]}"; do run_sanitized "$t"; done
for t in "${window_tests[@]}"; do ASAN_OPTIONS=detect_leaks=0 run_sanitized "$t"; done
echo "== builder_control_loading_tests under AddressSanitizer"
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  build-asan/tests/builder/control/builder_control_loading_tests --gtest_brief=1

# Four threads parsing through one context, and a metadata load aborted from another thread (on SQLite),
# under ThreadSanitizer: those two small programs only.
bash scripts/build.sh build-tsan Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=OFF \
  --target dialects_generic_shared_context_tests loaders_sqlite_test builder_control_loading_tests
echo "== dialects_generic_shared_context_tests under ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/dialects/generic/dialects_generic_shared_context_tests --gtest_brief=1
echo "== loaders_sqlite_test (abort from another thread) under ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/loaders/loaders_sqlite_test --gtest_brief=1 \
  --gtest_filter='*AbortFromAnotherThread*'
echo "== builder_control_loading_tests under ThreadSanitizer"
QT_QPA_PLATFORM=offscreen TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/builder/control/builder_control_loading_tests \
  --gtest_brief=1

# The servers' connection settings reach the tests through LUMORA_* environment variables.
servers_env=$(mktemp)
here=$(pwd)
cleanup() { bash "$here/scripts/test-servers.sh" stop "$servers_env" || true; rm -f "$servers_env"; }
trap cleanup EXIT
bash scripts/test-servers.sh start "$servers_env"
set -a; . "$servers_env"; set +a

(cd build-test && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)

# Every reader of outside input under the fuzzer for a short while, so that a regression in a reader shows
# at once; a finding fails the run with its input printed.
bash scripts/fuzz.sh --all 20
