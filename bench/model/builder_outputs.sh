#!/usr/bin/env bash
# Writes the builder's texts (sql_corpus --builder: SQL -> design -> SQL, then again from the text it wrote)
# of every corpus in every dialect: the bench corpora, the select entries of the test data files and nested
# shapes of every kind at a few depths, one output file per dialect and corpus. Run it before and after a
# change to the builder and compare the two folders with diff -r: nothing may differ.
#
#   bench/model/builder_outputs.sh BUILD_DIR OUT_DIR [DIALECT...]
#
# The shared generic corpus is read from LUMORA_SHARED_BENCH (default ../shared/bench beside the
# repository) when it is there. JOBS (default 4) runs that many at once.
set -euo pipefail
. "$(dirname "$0")/../corpus/bench_setup.sh"
usage="builder_outputs.sh BUILD_DIR OUT_DIR [DIALECT...]"
build=${1:?usage: $usage}
out=${2:?usage: $usage}
shift 2
bench_setup "$usage" "$build" "$@"
mkdir -p "$out"

find "$root/tests" -path '*/data/*.txt' -print0 | sort -z |
  xargs -0 sed -n "s/^select: \\(.*\\)$/\\1\\n;/p" >"$work/data_select.sql"
# Every nesting shape at three depths: EXISTS, IN, derived tables, WITH in a CTE, a CTE list, derived tables
# over a CTE, a chain join, FROM brackets and a scalar subquery.
for n in 5 17 40; do
  t="SELECT 1 FROM t WHERE a = 1"
  for ((i = 0; i < n; i++)); do t="SELECT 1 FROM t WHERE EXISTS ($t)"; done
  printf "%s\n;\n" "$t"
  t="SELECT a FROM t"
  for ((i = 0; i < n; i++)); do t="SELECT a FROM t WHERE a IN ($t)"; done
  printf "%s\n;\n" "$t"
  t="SELECT a FROM t"
  for ((i = 0; i < n; i++)); do t="SELECT a FROM ($t) d$i"; done
  printf "%s\n;\n" "$t"
  t="SELECT a FROM t"
  for ((i = 0; i < n && i < 9; i++)); do t="WITH c$i AS ($t) SELECT a FROM c$i"; done
  printf "%s\n;\n" "$t"
  t="WITH c0 AS (SELECT a FROM t)"
  for ((i = 1; i < n; i++)); do t+=", c$i AS (SELECT a FROM c$((i - 1)))"; done
  printf "%s SELECT a FROM c%d\n;\n" "$t" $((n - 1))
  t="SELECT a FROM c"
  for ((i = 0; i < n; i++)); do t="SELECT a FROM ($t) d$i"; done
  printf "WITH c AS (SELECT a FROM t) %s\n;\n" "$t"
  t="SELECT t0.c0 FROM t0"
  for ((i = 1; i < n; i++)); do t+=" INNER JOIN t$i ON t$i.k = t$((i - 1)).k"; done
  printf "%s\n;\n" "$t"
  l=
  r=
  for ((i = 0; i < n; i++)); do l+="("; r+=")"; done
  printf "%s\n;\n" "SELECT * FROM ${l}t${r}"
  printf "%s\n;\n" "SELECT a, (SELECT max(b) FROM u WHERE u.a = t.a AND u.b IN (SELECT b FROM v WHERE v.c = $n)) FROM t WHERE a > $n ORDER BY 1"
done >"$work/nested.sql"

jobs=()
for d in "${dialects[@]}"; do
  for f in "$root"/bench/corpus/*.sql "$shared/generic.sql" "$work/data_select.sql" "$work/nested.sql"; do
    [ -f "$f" ] && jobs+=("$d $f")
  done
done
run() {
  local name
  name=$out/$1.$(basename "$2" .sql).jsonl
  "$program" --builder --dialect "$1" "$2" >"$name" 2>&1 || echo "rc=$?" >>"$name"
}
export -f run
export program out
printf '%s\n' "${jobs[@]}" | xargs -P "${JOBS:-4}" -L1 bash -c 'run $0 $1'
echo "$(ls "$out" | wc -l) outputs in $out"
