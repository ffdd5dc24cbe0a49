#!/usr/bin/env bash
# How the work of one parse + regenerate grows with the length of a long statement, counted by callgrind
# so that a busy machine does not blur it: each shape is generated with N and 4N pieces, and the ratio of
# the instructions the two parses take is printed (4 for work linear in the length, 16 for quadratic).
#
#   bench/corpus/growth.sh BUILD_DIR [DIALECT...]
#
# Shapes (SHAPES, a list of names, picks some): an arithmetic chain (a + b + ...), AND and OR chains of
# comparisons, a long IN list, a long select list, a chain of joins; chains of predicate terms (IN with one
# bracketed name, which also reads as a table, NOT IN with a list, EXISTS, BETWEEN, LIKE, IS NULL), a CASE of
# many WHENs, a sum of CASEs, a UNION chain, chains of CROSS JOIN, NATURAL JOIN and JOIN ... USING, and
# join chains without ON (plain, LEFT, RIGHT, FULL: the words also stand as aliases in some dialects), the
# RIGHT one also nested, closed by as many ON at the end. Those without ON and the nestings (nested calls,
# the nested RIGHT JOIN) are measured at 25 and 100 pieces, as are chains closed by fewer ON than joins:
# 2N RIGHT JOINs or JOINs closed by N ON at the end (rightpartial, joinpartial), and N pairs of RIGHT JOINs
# each closed by one ON (rightalternate), those pairs with a "+" after the middle one's ON (rightaltplus:
# the next RIGHT reads as its operand, and up to there a JOIN may open a join closed by many later ON), the
# same with JOIN for RIGHT JOIN (joinaltplus, refused at the JOIN after the "+"), and the first two refused for a "+" left without its operand at
# the end (rightrefused, joinrefused) or for a name after the last ON (rightjunk, joinjunk: no reading
# takes it, and Sybase and MySQL still read these again without their guards, at the cost of every
# nesting of the joins). For pgsql also prefix operators before
# comparisons nested through '=' (@ 2 > @ 2 = ... 1), at 100 and 400 pieces (short of the nesting limit,
# about 1,450 pieces), and names whose leading parts are left out in an arithmetic chain (x -.t.c + ..t.c +
# x ..., each of which also reads as the prefix operator '.' before the rest), at 25 and 100 pieces (the
# limit is short of 200).
# Nestings, at 20 and 80 levels (short of every dialect's nesting limit, the least being Oracle's 98
# nested IN subqueries; under 4 KB at 80): CASEs nested in THEN (nestedcases: DB2 also reads CASE, THEN
# and END as names, so each nested CASE may also be a column that the CASE around it goes on after),
# EXISTS and IN subqueries nested in WHERE (nestedexists, nestedin); and at 40 and 160 levels, their levels
# being short, derived tables (nestedderived) and a table in brackets (bracketedfrom, 4N brackets for N:
# 640, short of the limit of about 745).
# Only a second pass over the statement is counted (sql_corpus --repeat 1, callgrind collecting inside its
# repeated passes alone): the first parse of a text also compiles the replay programs of the rules it
# reaches, a one-time cost that no base text could take off every shape alike. The numbers in the texts
# (the pieces' names and constants) go round at 256 (NAMES=distinct keeps them all apart): the scanner
# keeps the texts of the last few thousand words it met, so that the counted pass over a text of 1,000
# distinct names found them all and one of 4,000 few, a step in the cost of scanning that is no growth
# (a chain of CROSS JOINs that SQL-89 refuses at its first JOIN went from ratio 7.7 to about 4.9 from 4N
# to 16N pieces, nearly all of it scanning).
# More nestings: CASEs nested in ELSE and in WHEN (nestedelse, nestedwhen), scalar subqueries in the select
# list (nestedscalar), calls of two arguments (calls2), at 20 and 80; AND and OR alternating in nested
# brackets (nestedlogic), joins nested in brackets to the left and to the right (bracketjoins,
# bracketjoinsright), sums nested in brackets (bracketedsum), at 40 and 160; brackets around a select list
# item, a condition, an operand, an IN list's item, an ORDER BY item, an ON condition and the whole query
# (selectbrackets, wherebrackets, operandbrackets, inbrackets, orderbrackets, onbrackets, bracketedquery),
# NOT ( nested (notbrackets) and UNIONs nested in brackets to the left and to the right (nestedunions,
# rightunions), at 30 and 120, short of the bracket limit of about 130 levels; CASTs at 25 and 100; and
# chains of NOT and of prefix minus at 250 and 1000. More chains, at N and 4N: bracketed queries joined by
# UNION (bracketunions), a + b * c terms (mixedops), a call's arguments (callargs), GROUP BY and ORDER BY
# lists, a FROM list of tables (fromlist), OR of bracketed comparisons (bracketedor), a sum of bracketed
# names (bracketedplus), AND and OR alternating (andor) and rows in an IN list (rowin).
# N is 1000 by default (PIECES); JOBS (default 4) runs that many at once; a run stops after LIMIT seconds
# (default 900). With BYTES set, every shape is measured instead at the most pieces whose text is at most
# BYTES long (M) and at a quarter of that (N = M / 4 rounded up), nestings too: a text past a dialect's
# nesting limit is refused, and the cost of saying so counts as well (BYTES=4096 checks that no statement
# under 4 KB is slow in any shape). A shape a dialect refuses shows
# "rejected" after its ratio (the work of finding the error grows too).
set -euo pipefail
. "$(dirname "$0")/bench_setup.sh"
bench_setup_callgrind "growth.sh BUILD_DIR [DIALECT...]" "$@"
pieces=${PIECES:-1000}

. "$(dirname "$0")/shapes.sh"

count() {
  local out=$1; shift
  timeout "${LIMIT:-900}" valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*RepeatPasses*' \
    --callgrind-out-file="$out.cg" "$program" --repeat 1 "$@" >"$out.txt" 2>/dev/null || return 1
  awk '/^summary:/ {print $2}' "$out.cg"
}

# measure DIALECT SHAPE N [M]: the shape with N and with M pieces (4N if not given).
measure() {
  local d=$1 shape=$2 n=$3 m=${4:-$(($3 * 4))} tag=$1.$2
  written "$shape" "$n" >"$work/$tag.small.sql"
  written "$shape" "$m" >"$work/$tag.large.sql"
  local small large
  if ! small=$(count "$work/$tag.small" --dialect "$d" "$work/$tag.small.sql") ||
    ! large=$(count "$work/$tag.large" --dialect "$d" "$work/$tag.large.sql"); then
    printf '%-10s %-17s %6d -> %6d pieces: failed or over %d s (LIMIT)\n' "$d" "$shape" "$n" "$m" "${LIMIT:-900}"
    return
  fi
  local verdict= bytes
  grep -q '^accepted 1 of 1' "$work/$tag.large.txt" || verdict=' rejected'
  bytes=$(($(wc -c <"$work/$tag.large.sql") - 1))
  awk -v d="$d" -v s="$shape" -v n="$n" -v m="$m" -v b="$small" -v c="$large" -v v="$verdict" \
    -v z="$bytes" 'BEGIN {printf "%-10s %-17s %5d -> %5d pieces (%5d bytes): %11.0f -> %11.0f instructions, ratio %5.2f%s\n",
      d, s, n, m, z, b, c, c / b, v}'
}

export -f statement written count measure
export program work

shapes=(${SHAPES:-${parser_shapes[*]}})
declare -A within
if [ -n "${BYTES:-}" ]; then
  for shape in "${shapes[@]}"; do within[$shape]=$(pieces_within written "$shape" "$BYTES"); done
fi
{
  for d in "${dialects[@]}"; do
    for shape in "${shapes[@]}"; do
      if [ -n "${BYTES:-}" ]; then
        case $shape in prefixed | leftout) [ "$d" = pgsql ] || continue ;; esac
        m=${within[$shape]}
        echo "$d $shape $(((m + 3) / 4)) $m"
        continue
      fi
      case $shape in
        # Short of the nesting limit at 4N.
        calls | rightnested | rightpartial | joinpartial | rightalternate | rightaltplus | joinaltplus | \
          rightrefused | joinrefused | rightjunk | joinjunk)
          echo "$d $shape 25" ;;
        nestedcases | nestedexists | nestedin | nestedelse | nestedwhen | nestedscalar | calls2) echo "$d $shape 20" ;;
        nestedderived | bracketedfrom | nestedlogic | bracketjoins | bracketjoinsright | bracketedsum) echo "$d $shape 40" ;;
        selectbrackets | wherebrackets | operandbrackets | inbrackets | orderbrackets | onbrackets | bracketedquery | \
          notbrackets | nestedunions | rightunions) echo "$d $shape 30" ;;
        nestedcasts) echo "$d $shape 25" ;;
        notchain | minuschain) echo "$d $shape 250" ;;
        # Several readings at each piece until the end, where all but one fail.
        plainjoins | leftjoins | fulljoins | rightjoins) echo "$d $shape 25" ;;
        prefixed) [ "$d" = pgsql ] && echo "$d prefixed 100" ;;
        leftout) [ "$d" = pgsql ] && echo "$d leftout 25" ;;
        *) echo "$d $shape $pieces" ;;
      esac
    done
  done
} | xargs -P "${JOBS:-4}" -L1 bash -c 'measure "$@"' measure | sort
