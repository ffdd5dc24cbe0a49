#!/usr/bin/env bash
# Instructions per byte of one parse + regenerate pass over each dialect's bench corpus, counted by
# callgrind, so that a busy machine does not blur the figures: sql_corpus runs once with --repeat K and
# once with --repeat 0, and the difference is divided by K times the corpus's bytes.
#
#   bench/corpus/instructions_per_byte.sh BUILD_DIR [DIALECT...]
#
# DIALECT is a short name (db2 firebird ib informix msaccess mssql mysql oracle pgsql sql2003 sql89 sql92
# sqlite sybase universal); all of them by default. The universal dialect reads the shared generic corpus
# (LUMORA_SHARED_BENCH, default ../shared/bench beside the repository) when it is there, else
# bench/corpus/universal_extra.sql. REPEAT (default 10) sets K; JOBS (default 4) runs that many at once.
set -euo pipefail
. "$(dirname "$0")/bench_setup.sh"
bench_setup_callgrind "instructions_per_byte.sh BUILD_DIR [DIALECT...]" "$@"
repeat=${REPEAT:-10}

corpus_of() {
  case $1 in
    ib) echo "$root/bench/corpus/interbase.sql" ;;
    pgsql) echo "$root/bench/corpus/postgresql.sql" ;;
    universal)
      if [ -f "$shared/generic.sql" ]; then echo "$shared/generic.sql"
      else echo "$root/bench/corpus/universal_extra.sql"; fi ;;
    *) echo "$root/bench/corpus/$1.sql" ;;
  esac
}

# Total instructions of one run: callgrind's summary line.
count() {
  local out=$1; shift
  valgrind --tool=callgrind --callgrind-out-file="$out.cg" "$program" "$@" >"$out.txt" 2>"$out.err" ||
    { echo "failed: $program $*" >&2; cat "$out.err" >&2; return 1; }
  awk '/^summary:/ {print $2}' "$out.cg"
}

measure() {
  local d=$1 file
  file=$(corpus_of "$d")
  local base with bytes
  base=$(count "$work/$d.0" --dialect "$d" --repeat 0 "$file")
  with=$(count "$work/$d.k" --dialect "$d" --repeat "$repeat" "$file")
  bytes=$(sed -n 's/.* passes over \([0-9]*\) bytes.*/\1/p' "$work/$d.k.txt")
  awk -v d="$d" -v a="$base" -v b="$with" -v n="$bytes" -v k="$repeat" \
    'BEGIN {printf "%-10s %8d bytes %10.0f instructions/pass %7.0f instructions/byte\n", d, n, (b - a) / k, (b - a) / (k * n)}'
}
export -f measure count corpus_of
export program work repeat root shared
printf '%s\n' "${dialects[@]}" | xargs -P "${JOBS:-4}" -I{} bash -c 'measure {}' | sort
