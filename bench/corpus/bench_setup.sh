# Sourced by the benchmark scripts of this folder: bench_setup USAGE ARGS... sets root (the repository),
# program (BUILD_DIR's sql_corpus), dialects (the DIALECT arguments after BUILD_DIR, or every dialect),
# shared (the shared bench corpora) and work (a folder removed on exit).
bench_setup() {
  local usage=$1
  shift
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  local build
  build=$(cd "${1:?usage: $usage}" && pwd)
  shift
  program=$build/bench/corpus/sql_corpus
  [ -x "$program" ] || { echo "no $program: build the sql_corpus target" >&2; exit 2; }
  dialects=("$@")
  [ ${#dialects[@]} -gt 0 ] ||
    dialects=(db2 firebird ib informix msaccess mssql mysql oracle pgsql sql2003 sql89 sql92 sqlite sybase universal)
  shared=${LUMORA_SHARED_BENCH:-$root/../shared/bench}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# bench_setup for the scripts that count instructions with callgrind. Qt seeds its hashes anew in every
# process, which moves one binary's count by a few thousand instructions a pass; a fixed seed lets two
# builds be compared run against run.
bench_setup_callgrind() {
  bench_setup "$@"
  command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
  export QT_HASH_SEED=0
}
