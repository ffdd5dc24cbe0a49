#!/usr/bin/env bash
# How the work of one parse + regenerate grows with the length of a long statement, counted by callgrind
# so that a busy machine does not blur it: each shape is generated with N and 4N pieces, and the ratio of
# the instructions the two parses take is printed (4 for work linear in the length, 16 for quadratic).
#
#   bench/corpus/growth.sh BUILD_DIR [DIALECT...]
#
# Shapes: an arithmetic chain (a + b + ...), AND and OR chains of comparisons, a long IN list, a long
# select list, a chain of joins; for pgsql also prefix operators before comparisons nested through '='
# (@ 2 > @ 2 = ... 1), at 100 and 400 pieces (short of the nesting limit, about 1,450 pieces), and names
# whose leading parts are left out in an arithmetic chain (x -.t.c + ..t.c + x ..., each of which also
# reads as the prefix operator '.' before the rest), at 25 and 100 pieces (the limit is short of 200);
# for sybase also chains of RIGHT JOIN without ON (RIGHT also stands as an alias, so each one is read
# two ways) and the same chain nested, closed by as many ON at the end, at 25 and 100 pieces.
# N is 1000 by default (PIECES); JOBS (default 4) runs that many at once. A shape a dialect does not read
# shows "rejected".
set -euo pipefail
. "$(dirname "$0")/bench_setup.sh"
bench_setup_callgrind "growth.sh BUILD_DIR [DIALECT...]" "$@"
pieces=${PIECES:-1000}

# shape N: the statement with N pieces.
statement() {
  local shape=$1 n=$2 i
  case $shape in
    plus) printf 'SELECT a FROM t WHERE a = 1'; for ((i = 1; i < n; i++)); do printf ' + b%d' "$i"; done ;;
    and) printf 'SELECT a FROM t WHERE a0 = 0'; for ((i = 1; i < n; i++)); do printf ' AND a%d = %d' "$i" "$i"; done ;;
    or) printf 'SELECT a FROM t WHERE a0 = 0'; for ((i = 1; i < n; i++)); do printf ' OR a%d < %d' "$i" "$i"; done ;;
    inlist) printf 'SELECT a FROM t WHERE a IN (0'; for ((i = 1; i < n; i++)); do printf ', %d' "$i"; done; printf ')' ;;
    columns) printf 'SELECT a0'; for ((i = 1; i < n; i++)); do printf ', a%d' "$i"; done; printf ' FROM t' ;;
    joins) printf 'SELECT t0.a FROM t0'; for ((i = 1; i < n; i++)); do printf ' INNER JOIN t%d ON t%d.k = t%d.k' "$i" "$i" "$((i - 1))"; done ;;
    prefixed) printf 'SELECT * FROM t WHERE '; for ((i = 0; i < n; i++)); do printf '@ @ @ @ @ 2 > @ 2 = '; done; printf '1' ;;
    leftout) printf 'SELECT * FROM t WHERE 1 = x'; for ((i = 0; i < n; i++)); do printf ' -.t.c + ..t.c + x'; done ;;
    rightjoins) printf 'SELECT * FROM a'; for ((i = 0; i < n; i++)); do printf ' RIGHT JOIN t%d' "$i"; done ;;
    rightnested) printf 'SELECT * FROM a'; for ((i = 0; i < n; i++)); do printf ' RIGHT JOIN t%d' "$i"; done
      for ((i = 0; i < n; i++)); do printf ' ON 1 = 1'; done ;;
  esac
  printf '\n'
}

count() {
  local out=$1; shift
  valgrind --tool=callgrind --callgrind-out-file="$out.cg" "$program" "$@" >"$out.txt" 2>/dev/null || return 1
  awk '/^summary:/ {print $2}' "$out.cg"
}

measure() {
  local d=$1 shape=$2 n=$3 tag=$1.$2
  statement "$shape" "$n" >"$work/$tag.small.sql"
  statement "$shape" "$((4 * n))" >"$work/$tag.large.sql"
  echo 'SELECT a FROM t' >"$work/$tag.empty.sql"
  local base small large
  base=$(count "$work/$tag.empty" --dialect "$d" "$work/$tag.empty.sql")
  small=$(count "$work/$tag.small" --dialect "$d" "$work/$tag.small.sql")
  large=$(count "$work/$tag.large" --dialect "$d" "$work/$tag.large.sql")
  if ! grep -q '^accepted 1 of 1' "$work/$tag.large.txt"; then
    printf '%-10s %-9s rejected\n' "$d" "$shape"
    return
  fi
  awk -v d="$d" -v s="$shape" -v n="$n" -v a="$base" -v b="$small" -v c="$large" \
    'BEGIN {printf "%-10s %-9s %6d -> %6d pieces: %12.0f -> %13.0f instructions, ratio %5.2f\n", d, s, n, 4 * n, b - a, c - a, (c - a) / (b - a)}'
}
export -f statement count measure
export program work

{
  for d in "${dialects[@]}"; do
    for shape in plus and or inlist columns joins; do echo "$d $shape $pieces"; done
    # Short of the nesting limit at 4N.
    [ "$d" = pgsql ] && echo "$d prefixed 100" && echo "$d leftout 25"
    [ "$d" = sybase ] && echo "$d rightjoins 25" && echo "$d rightnested 25"
  done
} | xargs -P "${JOBS:-4}" -L1 bash -c 'measure $0 $1 $2' | sort
