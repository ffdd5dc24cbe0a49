#!/usr/bin/env bash
# Writes what every dialect makes of every corpus: the bench corpora and the texts of the test data files
# (their select, expression and condition entries), each through sql_corpus, one output file per dialect,
# corpus and entry (texts written back, error texts and positions), and beside it, where BUILD_DIR has
# tree_outputs (bench/corpus), the syntax trees. Run it before and after a change to the engine and compare
# the two folders with diff -r: nothing may differ.
#
#   bench/corpus/corpus_outputs.sh BUILD_DIR OUT_DIR
#
# The shared generic corpus is read from LUMORA_SHARED_BENCH (default ../shared/bench beside the
# repository) when it is there. JOBS (default 4) runs that many at once.
set -euo pipefail
. "$(dirname "$0")/bench_setup.sh"
out=${2:?usage: corpus_outputs.sh BUILD_DIR OUT_DIR}
bench_setup "corpus_outputs.sh BUILD_DIR OUT_DIR" "$1"
mkdir -p "$out"

# The data files' entries, one statement per entry, pooled by entry kind.
extract() {
  local field=$1
  find "$root/tests" -path '*/data/*.txt' -print0 | sort -z |
    xargs -0 sed -n "s/^$field: \\(.*\\)$/\\1\\n;/p"
}
extract select >"$work/data_select.sql"
extract expression >"$work/data_expression.sql"
{ extract condition; extract criterion; } >"$work/data_condition.sql"

jobs=()
for d in "${dialects[@]}"; do
  for f in "$root"/bench/corpus/*.sql "$shared/generic.sql"; do
    [ -f "$f" ] && jobs+=("$d select $f")
  done
  for e in select expression condition; do
    jobs+=("$d $e $work/data_$e.sql")
  done
done
trees=$(dirname "$program")/tree_outputs
[ -x "$trees" ] || { echo "no $trees: trees not written" >&2; trees=; }
run() {
  local d=$1 e=$2 f=$3 name
  name=$out/$d.$e.$(basename "$f" .sql)
  "$program" --dialect "$d" --entry "$e" "$f" >"$name.jsonl" 2>&1 || true
  [ -z "$trees" ] || "$trees" "$d" "$e" "$f" >"$name.trees" 2>&1 || true
}
export -f run
export program out trees
printf '%s\n' "${jobs[@]}" | xargs -P "${JOBS:-4}" -L1 bash -c 'run $0 $1 $2'
echo "$(ls "$out" | wc -l) outputs in $out"
