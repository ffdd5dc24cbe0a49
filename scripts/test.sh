#!/usr/bin/env bash
# Installs what the tests need, builds, starts throw-away test servers on loopback, runs every test, stops the servers.
#
# LUMORA_TEST_TREES picks the builds:
#   four (default)  a plain test build, the core and window tests under AddressSanitizer, the thread-sensitive
#                   programs under ThreadSanitizer, and the fuzz targets in a clang build of their own
#   two             every test, benchmark check and fuzz target in one clang build under AddressSanitizer
#                   and UBSan, and the thread-sensitive programs under ThreadSanitizer: about a third of
#                   the compile time (scripts/build-times.sh measures it)
# Both use build-test/, each with its own compiler and options: remove it when switching.
set -euo pipefail
cd "$(dirname "$0")/.."
trees=${LUMORA_TEST_TREES:-four}
case "$trees" in four | two) ;; *) echo "LUMORA_TEST_TREES: four or two, not $trees" >&2; exit 2 ;; esac
bash scripts/install-deps.sh test
here=$(pwd)
# No line per build step, only what the compiler says (warnings, errors).
export LUMORA_QUIET_BUILD=1

# The thread-sensitive programs, each with its filter: four threads parsing through one context, a metadata
# load aborted from another thread, the builder control's background loads (two refreshes in a row, the
# builder freed mid-load).
tsan_runs=("dialects_generic_shared_context_tests|*" "loaders_sqlite_test|*AbortFromAnotherThread*"
  "builder_control_loading_tests|*")

if [ "$trees" = four ]; then
  # Line tables only (-g1): enough for readable failures, much cheaper to compile and link than full debug info.
  bash scripts/build.sh build-test RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=ON

  # The core's tests, the query window's (closing a window mid-run), the design area's (boxes that outlive or
  # re-list the fields they show) and the builder control's background loads once more under AddressSanitizer
  # and UBSan: memory faults show up there long before they crash a user's session. Programs with widgets
  # run without leak checking, which would report the toolkit's own start-up allocations.
  core_tests=(sqlcore_common_tests ast_tests nodes_tests sqlcore_parser_engine_tests sqlcore_parser_tests
    metadata_model_tests dialects_generic_universal_tests fuzz_findings_tests builder_model_tests
    builder_services_tests)
  window_tests=(app_query_sqlite_test builder_design_tests builder_control_tests builder_control_sqlite_tests
    builder_control_loading_tests)
  bash scripts/build.sh build-asan Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DLUMORA_SANITIZE=ON -DLUMORA_BUILD_TESTS=ON \
    -DLUMORA_BUILD_BENCH=OFF --target "${core_tests[@]}" "${window_tests[@]}"
  run_sanitized() {
    local t=$1 bin
    bin=$(find build-asan/tests -type f -name "$t" -perm -u+x | head -n 1)
    echo "== $t under AddressSanitizer"
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$bin" --gtest_brief=1
  }
  for t in "${core_tests[@]}"; do run_sanitized "$t"; done
  for t in "${window_tests[@]}"; do ASAN_OPTIONS=detect_leaks=0 run_sanitized "$t"; done

  bash scripts/build.sh build-tsan Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=OFF \
    --target "${tsan_runs[@]%%|*}"
  fuzz_build=$here/build-fuzz
else
  # One build for every test, benchmark check and fuzz target: clang with AddressSanitizer, UBSan and the
  # fuzzer's coverage hooks (-DLUMORA_FUZZ=ON). -O1 keeps the sanitizers' reports readable and the tests
  # quick; line tables (-g1) are enough for readable stacks; precompiled headers (-DLUMORA_PCH=ON) save
  # most of each file's compile time.
  echo "== build-test: every test, benchmark and fuzz target under AddressSanitizer and UBSan"
  bash scripts/build.sh build-test RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DLUMORA_FUZZ=ON -DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=ON -DLUMORA_PCH=ON
  # The abort from another thread on every server.
  tsan_runs+=("loaders_postgresql_test|*AbortFromAnotherThread*" "loaders_mariadb_test|*AbortFromAnotherThread*"
    "loaders_firebird_test|*AbortFromAnotherThread*")
  echo "== build-tsan: the thread-sensitive programs under ThreadSanitizer"
  bash scripts/build.sh build-tsan RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
    -DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=OFF -DLUMORA_PCH=ON --target "${tsan_runs[@]%%|*}"
  fuzz_build=$here/build-test
fi

# The servers' connection settings reach the tests through LUMORA_* environment variables.
servers_env=$(mktemp)
cleanup() { bash "$here/scripts/test-servers.sh" stop "$servers_env" || true; rm -f "$servers_env"; }
trap cleanup EXIT
bash scripts/test-servers.sh start "$servers_env"
set -a; . "$servers_env"; set +a

for run in "${tsan_runs[@]}"; do
  t=${run%%|*}
  bin=$(find build-tsan/tests -type f -name "$t" -perm -u+x | head -n 1)
  echo "== $t under ThreadSanitizer"
  TSAN_OPTIONS=halt_on_error=1 "$bin" --gtest_brief=1 --gtest_filter="${run#*|}"
done

# Every reader of outside input under the fuzzer for a short while, so that a regression in a reader shows
# at once; a finding fails the run with its input printed.
echo "== fuzz: every target for 10 s"
LUMORA_FUZZ_BUILD=$fuzz_build bash scripts/fuzz.sh --all 10

# Every test; the whole log stays in build-test/ctest.log, what is printed here is each test that did not
# pass, with its output, and the summary.
echo "== every test (log: build-test/ctest.log)"
status=0
(cd build-test && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 >ctest.log 2>&1) || status=$?
awk '
  /^ *[0-9]+\/[0-9]+ Test +#/ { show = ($0 !~ / Passed /); sub(/ \.+ */, " ... ") }
  /^ *Start +[0-9]+:/ { next }
  /tests passed, / { show = 1 }
  show
' build-test/ctest.log
exit "$status"
