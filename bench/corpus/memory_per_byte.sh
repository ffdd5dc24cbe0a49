#!/usr/bin/env bash
# Peak memory of one parse + regenerate of a big single statement, in bytes of resident memory per byte of
# SQL: sql_corpus reads a generated AND chain of comparisons (SIZE bytes, 4 MB by default) and its peak
# resident size, less that of a run over a one-line statement, is divided by the statement's bytes.
#
#   bench/corpus/memory_per_byte.sh BUILD_DIR [DIALECT...]
#
# Needs GNU time (/usr/bin/time) for the peak resident size.
set -euo pipefail
. "$(dirname "$0")/bench_setup.sh"
bench_setup "memory_per_byte.sh BUILD_DIR [DIALECT...]" "$@"
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 2; }
size=${SIZE:-4194304}

awk -v size="$size" 'BEGIN {
  s = "SELECT a FROM t WHERE a0 = 0"; n = length(s); printf "%s", s
  for (i = 1; n < size; i++) { p = sprintf(" AND a%d = %d", i, i); printf "%s", p; n += length(p) }
  printf "\n" }' >"$work/chain.sql"
echo 'SELECT a FROM t WHERE a0 = 0' >"$work/one.sql"
bytes=$(($(wc -c <"$work/chain.sql") - 1))

# Peak resident size in KB.
peak() {
  /usr/bin/time -f %M -o "$work/rss" "$program" "$@" >"$work/out" 2>/dev/null
  cat "$work/rss"
}

for d in "${dialects[@]}"; do
  base=$(peak --dialect "$d" "$work/one.sql")
  big=$(peak --dialect "$d" "$work/chain.sql")
  grep -q '^accepted 1 of 1' "$work/out" || { printf '%-10s rejected\n' "$d"; continue; }
  awk -v d="$d" -v a="$base" -v b="$big" -v n="$bytes" \
    'BEGIN {printf "%-10s %9d bytes  peak %7.1f MB over a short statement  %6.1f bytes per byte\n", d, n, (b - a) / 1024, (b - a) * 1024 / n}'
done
