#!/usr/bin/env bash
# Installs what the tests need, builds, starts throw-away test servers on loopback, runs every test, stops the servers.
#
# Two builds: every test, benchmark check and fuzz target in one clang build under AddressSanitizer and
# UBSan (build-test/), and the thread-sensitive programs under ThreadSanitizer (build-tsan/).
# scripts/build-times.sh prints what building them took.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
here=$(pwd)
# No line per build step, only what the compiler says (warnings, errors).
export LUMORA_QUIET_BUILD=1

# A build folder configured by another compiler (made by an older test command, with g++) is made afresh,
# rather than reconfigured in place with a page of warnings.
for dir in build-test build-tsan; do
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
done

# One build for every test, benchmark check and fuzz target: clang with AddressSanitizer, UBSan and the
# fuzzer's coverage hooks (-DLUMORA_FUZZ=ON). -O1 keeps the sanitizers' reports readable and the tests
# quick; line tables (-g1) are enough for readable stacks; precompiled headers (-DLUMORA_PCH=ON) save
# most of each file's compile time. Both builds are made once here, so the files of each library and test
# program are compiled in batches (-DLUMORA_UNITY=ON), and programs are linked by lld, which takes half
# the time of the system linker for these large programs.
echo "== build-test: every test, benchmark and fuzz target under AddressSanitizer and UBSan"
bash scripts/build.sh build-test RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
  -DLUMORA_FUZZ=ON -DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=ON -DLUMORA_PCH=ON -DLUMORA_UNITY=ON

# The thread-sensitive programs, each with its filter: four threads parsing through one context, a metadata
# load aborted from another thread on every server, the builder control's background loads (two refreshes
# in a row, the builder freed mid-load).
tsan_runs=("dialects_generic_shared_context_tests|*" "loaders_sqlite_test|*AbortFromAnotherThread*"
  "loaders_postgresql_test|*AbortFromAnotherThread*" "loaders_mariadb_test|*AbortFromAnotherThread*"
  "loaders_firebird_test|*AbortFromAnotherThread*" "builder_control_loading_tests|*")
echo "== build-tsan: the thread-sensitive programs under ThreadSanitizer"
bash scripts/build.sh build-tsan RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread -fuse-ld=lld" \
  -DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=OFF -DLUMORA_PCH=ON -DLUMORA_UNITY=ON --target "${tsan_runs[@]%%|*}"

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
LUMORA_FUZZ_BUILD=$here/build-test bash scripts/fuzz.sh --all 10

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
