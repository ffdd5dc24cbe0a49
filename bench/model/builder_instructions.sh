#!/usr/bin/env bash
# Instructions (callgrind) the builder spends on SQL -> design -> SQL of one statement as sql_corpus --builder
# runs it again after a first run (SetSQL and GetSQL of the text), for a chain join of 10 to 400 tables,
# seven nesting shapes at growing depths (a scalar subquery in WHERE, with and without columns, among
# them) and two long lists, ORDER BY and an OR of LIKEs (the last sizes about 4 KB of text; a WITH nested
# in CTEs loads in Oracle and SQLite only); counted, not timed, so a busy machine does not move them.
# Prints per size the instructions, the instructions per table, level or item, and the growth exponent from
# the size before (1.0 is linear).
#   builder_instructions.sh BUILD_DIR [DIALECT...]      (default: universal; "all" for every dialect)
# SHAPES (by default chain exists in derived brackets scalar scalar1 with orderby orlike; the shapes are
# those of builder_shapes.sh) and MAX_SIZE narrow the run; builder_targets.sh measures the rest.
set -euo pipefail
build=${1:?usage: builder_instructions.sh BUILD_DIR [DIALECT...]}
shift
corpus=$build/bench/corpus/sql_corpus
[ -x "$corpus" ] || { echo "no $corpus: build the sql_corpus target" >&2; exit 2; }
dialects=("$@")
[ ${#dialects[@]} -gt 0 ] || dialects=(universal)
if [ "${dialects[0]}" = all ]; then
  dialects=(universal sql92 sql89 sql2003 pgsql mysql mssql sqlite oracle db2 firebird ib informix sybase msaccess)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/builder_shapes.sh"
sizes() {
  case $1 in
    chain) echo 10 25 50 100 200 400 ;;
    orderby) echo 25 50 100 200 400 ;;
    orlike) echo 25 50 100 200 225 ;;
    brackets) echo 25 50 100 200 400 745 ;;
    derived) echo 10 20 40 80 160 195 ;;
    exists) echo 10 20 40 80 130 ;;
    in) echo 10 20 40 80 140 ;;
    scalar | scalar1) echo 10 20 40 80 90 140 ;;
    unions) echo 62 250 1000 3000 ;;
    bracketquery | bracketfrom | bracketexists) echo 45 180 720 ;;
    ctes | cteunions) echo 25 59 100 400 ;;
    *) echo 10 20 40 80 120 ;;
  esac
}

for dialect in "${dialects[@]}"; do
  echo "== $dialect"
  printf '%-9s %6s %7s %15s %12s %8s\n' shape size bytes instructions per_unit growth
  for shape in ${SHAPES:-chain exists in derived brackets scalar scalar1 with orderby orlike}; do
    prev_n=; prev_i=
    for n in $(sizes $shape); do
      [ "$n" -le "${MAX_SIZE:-3000}" ] || continue
      builder_text $shape $n > "$work/s.sql"
      # grep reads the whole output: one that stopped at the match would break the pipe (pipefail).
      if ! "$corpus" --builder --dialect "$dialect" "$work/s.sql" | grep '"ok":true' > /dev/null; then
        printf '%-9s %6d %7d %15s\n' $shape $n $(stat -c %s "$work/s.sql") "not loaded"
        continue
      fi
      # The second run alone: the first also compiles the replay programs of the rules the text reaches, once.
      valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --toggle-collect='*RepeatPasses*' \
        "$corpus" --builder --dialect "$dialect" --repeat 1 "$work/s.sql" > /dev/null 2> "$work/cg.log"
      ins=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.log")
      growth=$(awk -v a="$prev_i" -v b="$ins" -v m="$prev_n" -v n="$n" \
        'BEGIN { if (a == "") print "-"; else printf "%.2f", log(b / a) / log(n / m) }')
      printf '%-9s %6d %7d %15d %12d %8s\n' $shape $n $(stat -c %s "$work/s.sql") "$ins" $((ins / n)) "$growth"
      prev_n=$n; prev_i=$ins
    done
  done
done
