#!/usr/bin/env bash
# The builder's speed figures: SQL -> design -> SQL of a statement (sql_corpus --builder), counted by
# callgrind so that a busy machine does not blur them (the second run of a statement alone, as
# builder_instructions.sh counts it), and timed where a figure is a time. Sections (SECTIONS narrows the
# run to some of them):
#   growth   each builder shape (builder_shapes.sh) at N and 4N, and the ratio of the two counts (4 for work
#            linear in N; the target is at most 4.6): unions of 250 and 1,000 members, bracketquery,
#            bracketfrom and bracketexists at 180 and 720 levels, ctes and cteunions (MS SQL) of 100 and 400
#            CTEs, a chain join of 250 and 1,000 tables, and exists, in and derived at the depth whose text
#            fits in 4 KB and a quarter of it.
#   union    a union of 3,000 members: its count and the time of one round trip (the best of 3).
#   munmap   the munmap calls of one warm round trip of that union, with its user and system time (strace
#            and GNU time; the passes of --repeat 20 less a run without them, over twenty).
#   faults   the minor page faults of one warm round trip, with its user and system time (GNU time, counted as
#            munmap counts), of the star statement of the star section and of that union; with
#            BEFORE=BUILD_DIR those of that build beside them (target: at most 1,500).
#   star     SELECT * over 342 copies of a CTE of 200 columns (a 4 KB statement) and over chains of 10 and 40
#            SELECT * CTEs: the counts and the instructions per expanded field (MS SQL); then the peak memory
#            and CPU time of one sql_corpus --builder run (GNU time) of those and of the stars that expand
#            without a bound (stardouble 16, startwo 250, starwide 60; refused) beside a doubling chain of
#            2,560 fields (target: each at most 512 MB and 3 s).
#   slowest  every builder shape and every shape of growth.sh (bench/corpus/shapes.sh) at the most pieces
#            whose text fits in 4 KB: the slowest by count, with the time of one round trip, the best of 5
#            (target: none over 10 ms; a busy machine makes the times longer, not the counts).
#   fresh    a builder made for each statement against one kept for all (--reuse) over the PostgreSQL
#            bench corpus: the count per statement of each and their ratio (target: at most 1.10).
#   parser   the parser's instructions per byte over each dialect's bench corpus (instructions_per_byte.sh).
#   lists    long lists in PostgreSQL, MS SQL and Oracle at 1x, 4x and 16x their items and the ratio of each
#            step (the target is at most 4.6): an OR chain in a join condition (onor, 51 comparisons), OR and
#            AND chains in WHERE (whereor, 160 items; whereand, 150), GROUP BY and ORDER BY of columns not
#            selected (groupby, orderby, 300), a HAVING chain (having, 150), AND-ed IN predicates (andin, 97);
#            correlated scalar subqueries nested 25 and 100 levels in WHERE (correlated; MS SQL and Oracle
#            refuse 100 levels of it as nested too deeply: 20 and 80 there) and in the select list
#            (correlatedcol), and unions of 3,000 and 12,000 members;
#            then the counts of the AND chain of 2,400 and the OR chain of 2,560 items, and with BEFORE=BUILD_DIR
#            (a build of the same bench program before a change) the counts of that build beside them.
#   rows     rows looked up by name or expression, in PostgreSQL, MS SQL and Oracle at 1x, 4x and 16x their
#            items from the most within 2 KB and the ratio of each step (the target is at most 4.6), with
#            BEFORE=BUILD_DIR the counts and ratios of that build beneath: a derived table's columns each
#            named in the select list, every 4th filtered and sorted (derivednamed), and one column output
#            and grouped (groupsame) and filtered too (groupwhere) n times, and a union of two members sorted
#            by each of their columns (unionsorted).
#   lookups  lists whose items are looked up, in PostgreSQL, MS SQL and Oracle at 1x, 4x and 16x their items
#            and the ratio of each step (the target is at most 4.6), with BEFORE=BUILD_DIR the counts and
#            ratios of that build beneath: CTEs read by name (ctereads, ctefirst, ctejoins, cteunion3,
#            ctestar40) from the most within 2 KB, a derived table's columns (derivedcols, 200) and a chain of
#            joins ON 1 = 1 (joinon, 60).
#   nesting  joins in brackets nested deep (joinnest) in PostgreSQL, MS SQL and Oracle: 73 levels (the most
#            within 2 KB) and 4 times that, then 46, 184 and 736 levels, as 16 times 73 is refused as nested
#            too deeply (the parser's bound); the ratio of each step (the target is at most 4.6), with
#            BEFORE=BUILD_DIR the counts and ratios of that build beneath. The build before this section
#            (each group walked up to the top group for every link): pgsql 12.8 M -> 94.6 M (7.38) and
#            7.2 M -> 46.0 M -> 460.5 M (6.37, 10.02); mssql 7.09 and 6.14, 9.64; oracle 7.19 and 6.21, 9.76.
#   wide     sources reading wide tables and CTEs many times, and columns of a wide source named many times
#            (builder_shapes.sh, wide_text): a CTE chain of 20,480 fields read as SELECT z.a9, ... FROM c11 z in
#            PostgreSQL, MS SQL and Oracle at 38, 151 and 605 mentions (the last 4 KB) and the ratio of each step
#            (target at most 4.6), with BEFORE=BUILD_DIR that build's counts beneath; the 605 mentions against
#            one (target at most 2); then the peak memory and CPU time of one sql_corpus --builder run of each
#            wide statement over a schema of 50 tables of 1,000 columns (--metadata), of 300 and 5,000 sources
#            and 260 scalar subqueries reading a CTE of 1,000 columns, and of 950 mentions of a column of 60
#            characters (62 KB) (target: each at most 512 MB and 3 s).
# The texts, trees and errors are compared apart: corpus_outputs.sh and builder_outputs.sh before and after.
#
#   bench/model/builder_targets.sh BUILD_DIR
#
# DIALECT (default universal) is the dialect of every shape but ctes and cteunions (mssql) and with
# (oracle); SLOWEST (default 12) is how many rows it prints; JOBS (default 4) runs
# that many at once.
set -euo pipefail
. "$(dirname "$0")/../corpus/bench_setup.sh"
bench_setup_callgrind "builder_targets.sh BUILD_DIR" "${1:-}"
. "$(dirname "$0")/builder_shapes.sh"
. "$root/bench/corpus/shapes.sh"
sections=${SECTIONS:-growth union munmap faults star slowest fresh parser lists lookups rows nesting wide}
dialect=${DIALECT:-universal}
export program work dialect

dialect_of() {
  case $1 in ctes | cteunions | star | starchain) echo mssql ;; with) echo oracle ;; *) echo "$dialect" ;; esac
}
# count FILE ARGS...: the instructions of sql_corpus's repeated pass over FILE (one pass).
count() {
  local file=$1; shift
  valgrind --tool=callgrind --callgrind-out-file="$file.cg" --toggle-collect='*RepeatPasses*' \
    "$program" --builder "$@" --repeat 1 "$file" >"$file.out" 2>"$file.log" || { echo failed; return; }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$file.log"
}
# ms FILE RUNS ARGS...: the best time of RUNS round trips of each statement of FILE, in ms per statement.
ms() {
  local file=$1 runs=$2 best= r t; shift 2
  for ((r = 0; r < runs; r++)); do
    t=$("$program" --builder "$@" --repeat 1 "$file" | sed -n 's/.* \([0-9.]*\) ms a statement.*/\1/p')
    [ -n "$t" ] || { echo failed; return; }
    best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  printf '%.2f' "$best"
}
loaded() { grep -q '"ok":true' "$1.out" && echo ok || echo "NOT LOADED"; }
export -f count ms loaded builder_text repeat statement written dialect_of

# growth SHAPE N M: the counts at N and M and their ratio.
growth() {
  local shape=$1 n=$2 m=$3 d a b
  d=$(dialect_of "$shape")
  builder_text "$shape" "$n" >"$work/g.$shape.$n.sql"
  builder_text "$shape" "$m" >"$work/g.$shape.$m.sql"
  a=$(count "$work/g.$shape.$n.sql" --dialect "$d")
  b=$(count "$work/g.$shape.$m.sql" --dialect "$d")
  awk -v s="$shape" -v d="$d" -v n="$n" -v m="$m" -v a="$a" -v b="$b" -v l="$(loaded "$work/g.$shape.$m.sql")" \
    'BEGIN { printf "%-13s %-9s %5d -> %5d: %13.0f -> %13.0f instructions, ratio %5.2f %s\n", s, d, n, m, a, b, b / a, (b / a <= 4.6 ? "" : "OVER 4.6 ") (l == "ok" ? "" : l) }'
}
# slow GENERATOR SHAPE: the shape at the most pieces within 4 KB: count and time.
slow() {
  local generator=$1 shape=$2 d n f c
  d=$(dialect_of "$shape")
  n=$(pieces_within "$generator" "$shape" 4096)
  f="$work/s.$generator.$shape.sql"
  "$generator" "$shape" "$n" >"$f"
  c=$(count "$f" --dialect "$d")
  printf '%13s %6.2f ms  %-9s %-8s %-17s %5d pieces %5d bytes %s\n' "$c" "$(ms "$f" 5 --dialect "$d")" "$d" \
    "$([ "$generator" = written ] && echo growth || echo builder)" "$shape" "$n" $(($(wc -c <"$f") - 1)) "$(loaded "$f")"
}
# steps SHAPE DIALECT N...: the counts at each size and the ratio of each to the one before.
steps() {
  local shape=$1 d=$2 n line= counts= ratios= prev= c f; shift 2
  for n in "$@"; do
    f="$work/l.$shape.$d.$n.sql"
    builder_text "$shape" "$n" >"$f"
    c=$(count "$f" --dialect "$d")
    line+=$(printf '%s%6d' "${line:+ ->}" "$n")
    counts+=$(printf '%s%13s' "${counts:+ ->}" "$c")
    [ -z "$prev" ] || ratios+=$(awk -v a="$prev" -v b="$c" \
      'BEGIN { printf " %5.2f%s", b / a, (b / a <= 4.6 ? "" : " OVER 4.6") }')
    [ "$(loaded "$f")" = ok ] || ratios+=" NOT LOADED at $n"
    prev=$c
  done
  printf '%-13s %-6s %s: %s instructions, ratio%s\n' "$shape" "$d" "$line" "$counts" "$ratios"
}
# chains SHAPE N DIALECT: the count of SHAPE at N, and with BEFORE that of the build before beside it.
chains() {
  local shape=$1 n=$2 d=$3 f c b=
  f="$work/c.$shape.$d.$n.sql"
  builder_text "$shape" "$n" >"$f"
  c=$(count "$f" --dialect "$d")
  [ -z "${BEFORE:-}" ] || b=$(program=$BEFORE/bench/corpus/sql_corpus count "$f" --dialect "$d")
  awk -v s="$shape" -v n="$n" -v d="$d" -v c="$c" -v b="$b" 'BEGIN {
    printf "%-10s %5d items %-6s %13.0f instructions", s, n, d, c
    if (b != "") printf ", before %13.0f (%+.1f%%)%s", b, 100 * (c - b) / b, (c < b ? "" : " NOT LESS")
    printf "\n" }'
}
# lookup_steps SHAPE DIALECT N...: steps of SHAPE, and with BEFORE those of that build beneath.
lookup_steps() {
  steps "$@"
  [ -z "${BEFORE:-}" ] || program=$BEFORE/bench/corpus/sql_corpus steps "$@" | sed 's/ instructions, ratio/ before,       ratio/'
}
export -f growth slow pieces_within steps chains lookup_steps
# trip FILE DIALECT PROGRAM: the minor page faults, user and system time (ms) of one warm round trip of FILE.
trip() {
  local file=$1 d=$2 p=$3 r f0 u0 s0 f1 u1 s1
  for r in 0 20; do
    /usr/bin/time -f '%R %U %S' -o "$file.$r.time" "$p" --builder --dialect "$d" --repeat $r "$file" >/dev/null
  done
  read -r f0 u0 s0 <"$file.0.time"
  read -r f1 u1 s1 <"$file.20.time"
  awk -v f0="$f0" -v u0="$u0" -v s0="$s0" -v f1="$f1" -v u1="$u1" -v s1="$s1" \
    'BEGIN { printf "%7.0f page faults, %5.1f ms user and %5.1f ms system time", (f1 - f0) / 20, (u1 - u0) * 50, (s1 - s0) * 50 }'
}

for section in $sections; do
  case $section in
    growth)
      echo "== growth (instructions at N and 4N; linear is 4, the target at most 4.6)"
      {
        echo unions 250 1000
        for s in bracketquery bracketfrom bracketexists; do echo $s 180 720; done
        echo ctes 100 400
        echo cteunions 100 400
        echo chain 250 1000
        for s in exists in derived; do
          m=$(pieces_within builder_text $s 4096)
          echo $s $(((m + 3) / 4)) "$m"
        done
      } | xargs -P "${JOBS:-4}" -L1 bash -c 'growth "$@"' growth
      ;;
    union)
      echo "== a union of 3,000 members (target: a round trip well under 0.1 s)"
      builder_text unions 3000 >"$work/u.sql"
      printf '%s instructions, %s ms a round trip\n' "$(count "$work/u.sql" --dialect "$dialect")" \
        "$(ms "$work/u.sql" 3 --dialect "$dialect")"
      ;;
    munmap)
      echo "== munmap calls of a warm round trip of a union of 3,000 members (target: at most 8)"
      command -v strace >/dev/null && [ -x /usr/bin/time ] || { echo "strace and GNU time are needed" >&2; exit 2; }
      builder_text unions 3000 >"$work/m.sql"
      for r in 0 20; do
        strace -f -c -e trace=munmap -o "$work/m.$r.strace" "$program" --builder --dialect "$dialect" --repeat $r \
          "$work/m.sql" >/dev/null
        /usr/bin/time -f '%U %S' -o "$work/m.$r.time" "$program" --builder --dialect "$dialect" --repeat $r \
          "$work/m.sql" >/dev/null
      done
      calls() { awk '$NF == "munmap" { print $4 }' "$work/m.$1.strace"; }
      read -r u0 s0 <"$work/m.0.time"
      read -r u1 s1 <"$work/m.20.time"
      awk -v a="$(calls 0)" -v b="$(calls 20)" -v u0="$u0" -v s0="$s0" -v u1="$u1" -v s1="$s1" \
        'BEGIN { printf "%.1f munmap calls a round trip, %.1f ms user and %.1f ms system time %s\n", (b - a) / 20, (u1 - u0) * 50, (s1 - s0) * 50, ((b - a) / 20 <= 8 ? "" : "OVER 8") }'
      ;;
    faults)
      echo "== minor page faults of a warm round trip${BEFORE:+ against $BEFORE} (target: at most 1,500)"
      [ -x /usr/bin/time ] || { echo "GNU time is needed" >&2; exit 2; }
      builder_text star 342 >"$work/f.star.sql"
      builder_text unions 3000 >"$work/f.unions.sql"
      for shape in star unions; do
        d=$(dialect_of "$shape")
        now=$(trip "$work/f.$shape.sql" "$d" "$program")
        printf '%-6s %-9s %s %s\n' "$shape" "$d" "$now" \
          "$(awk -v n="$now" 'BEGIN { print (n + 0 <= 1500 ? "" : "OVER 1,500") }')"
        [ -z "${BEFORE:-}" ] ||
          printf '  before %9s %s\n' '' "$(trip "$work/f.$shape.sql" "$d" "$BEFORE/bench/corpus/sql_corpus")"
      done
      ;;
    star)
      echo "== star expansion over a CTE of 200 columns (target: the 4 KB statement at most 166 M instructions)"
      builder_text star 342 >"$work/star.sql"
      c=$(count "$work/star.sql" --dialect mssql)
      awk -v c="$c" -v l="$(loaded "$work/star.sql")" \
        'BEGIN { printf "star      342 copies: %13.0f instructions, %6.0f a field %s%s\n", c, c / (342 * 200), (c <= 166e6 ? "" : "OVER 166 M "), (l == "ok" ? "" : l) }'
      builder_text starchain 10 >"$work/chain10.sql"
      builder_text starchain 40 >"$work/chain40.sql"
      a=$(count "$work/chain10.sql" --dialect mssql)
      b=$(count "$work/chain40.sql" --dialect mssql)
      awk -v a="$a" -v b="$b" -v l="$(loaded "$work/chain40.sql")" \
        'BEGIN { printf "starchain 10 -> 40 CTEs: %13.0f -> %13.0f instructions, %6.0f a field of the CTEs added %s\n", a, b, (b - a) / (30 * 200), (l == "ok" ? "" : l) }'
      [ -x /usr/bin/time ] || { echo "GNU time is needed" >&2; exit 2; }
      for s in "star 342" "starchain 40" "stardouble 8" "stardouble 16" "startwo 250" "starwide 60"; do
        read -r shape n <<<"$s"
        f="$work/x.$shape.$n.sql"
        builder_text "$shape" "$n" >"$f"
        /usr/bin/time -f '%M %U %S' -o "$f.time" "$program" --builder --dialect mssql "$f" >"$f.out" || true
        read -r kb user sys <"$f.time"
        awk -v s="$shape" -v n="$n" -v b=$(($(wc -c <"$f") - 1)) -v kb="$kb" -v c="$(awk -v u="$user" -v y="$sys" 'BEGIN { print u + y }')" \
          -v l="$(grep -q '"ok":true' "$f.out" && echo loaded || echo refused)" \
          'BEGIN { printf "%-10s %3d: %5d bytes, %-7s %7.1f MB %5.2f s of CPU %s\n", s, n, b, l, kb / 1024, c, (kb <= 512 * 1024 && c <= 3 ? "" : "OVER") }'
      done
      ;;
    slowest)
      echo "== the slowest statements under 4 KB, by instructions (target: none over 10 ms)"
      {
        for s in chain exists in derived brackets scalar scalar1 with orderby orlike unions bracketquery bracketfrom \
          bracketexists ctes cteunions; do
          echo builder_text $s
        done
        for s in "${parser_shapes[@]}"; do echo written $s; done
      } | xargs -P "${JOBS:-4}" -L1 bash -c 'slow "$@"' slow | sort -rn | sed -n "1,${SLOWEST:-12}p"
      ;;
    fresh)
      echo "== a builder made for each statement against one kept, PostgreSQL bench corpus (target: ratio at most 1.10)"
      corpus=$work/postgresql.sql
      cp "$root/bench/corpus/postgresql.sql" "$corpus"
      fresh=$(count "$corpus" --dialect pgsql)
      statements=$(grep -c '^{"i"' "$corpus.out")
      kept=$(count "$corpus" --dialect pgsql --reuse)
      awk -v f="$fresh" -v k="$kept" -v n="$statements" -v a="$(ms "$corpus" 3 --dialect pgsql)" \
        -v b="$(ms "$corpus" 3 --dialect pgsql --reuse)" \
        'BEGIN { printf "%d statements: made for each %.0f instructions (%.3f ms), kept %.0f (%.3f ms) a statement; ratio %.2f\n", n, f / n, a, k / n, b, f / k }'
      ;;
    parser)
      echo "== the parser's instructions per byte (parse and write back)"
      "$root/bench/corpus/instructions_per_byte.sh" "$1"
      ;;
    lists)
      echo "== lists (instructions at 1x, 4x and 16x the items; linear is 4 a step, the target at most 4.6)"
      for d in pgsql mssql oracle; do
        echo onor $d 51 204 816
        echo whereor $d 160 640 2560
        echo whereand $d 150 600 2400
        echo groupby $d 300 1200 4800
        echo orderby $d 300 1200 4800
        echo having $d 150 600 2400
        echo andin $d 97 388 1552
        if [ $d = pgsql ]; then echo correlated $d 25 100; else echo correlated $d 20 80; fi
        echo correlatedcol $d 25 100
        echo unions $d 3000 12000
      done | xargs -P "${JOBS:-4}" -L1 bash -c 'steps "$@"' steps | sort -s -k2,2
      echo "== AND and OR chains of 2,400 and 2,560 items${BEFORE:+ against $BEFORE} (target: fewer than before)"
      for d in pgsql mssql oracle; do
        echo whereand 2400 $d
        echo whereor 2560 $d
      done | xargs -P "${JOBS:-4}" -L1 bash -c 'chains "$@"' chains
      ;;
    rows)
      echo "== rows looked up (instructions at 1x, 4x and 16x the items; linear is 4 a step, the target at most 4.6)${BEFORE:+, $BEFORE beneath}"
      for s in derivednamed groupsame groupwhere unionsorted; do
        n=$(pieces_within builder_text $s 2048)
        for d in pgsql mssql oracle; do echo $s $d "$n" $((4 * n)) $((16 * n)); done
      done | xargs -P "${JOBS:-4}" -L1 bash -c 'lookup_steps "$@"' lookup_steps | sort -s -k1,2
      ;;
    lookups)
      echo "== looked-up lists (instructions at 1x, 4x and 16x the items; linear is 4 a step, the target at most 4.6)${BEFORE:+, $BEFORE beneath}"
      for s in ctereads ctefirst ctejoins cteunion3 ctestar40; do
        n=$(pieces_within builder_text $s 2048)
        for d in pgsql mssql oracle; do echo $s $d "$n" $((4 * n)) $((16 * n)); done
      done >"$work/lookups"
      for d in pgsql mssql oracle; do
        echo derivedcols $d 200 800 3200
        echo joinon $d 60 240 960
      done >>"$work/lookups"
      xargs -P "${JOBS:-4}" -L1 bash -c 'lookup_steps "$@"' lookup_steps <"$work/lookups" | sort -s -k1,2
      ;;
    nesting)
      echo "== joins nested in brackets (instructions at each depth; linear is 4 a step, the target at most 4.6)${BEFORE:+, $BEFORE beneath}"
      n=$(pieces_within builder_text joinnest 2048)
      for d in pgsql mssql oracle; do
        echo joinnest $d "$n" $((4 * n))
        echo joinnest $d 46 184 736
      done |
        xargs -P "${JOBS:-4}" -L1 bash -c 'lookup_steps "$@"' lookup_steps | sort -s -k1,2
      ;;
    wide)
      echo "== columns of a wide source named many times (linear is 4 a step, the target at most 4.6)${BEFORE:+, $BEFORE beneath}"
      export -f wide_text mention_chain wide_cte wide_join
      for d in pgsql mssql oracle; do echo mentions $d 38 151 605; done |
        xargs -P "${JOBS:-4}" -L1 bash -c 'lookup_steps "$@"' lookup_steps
      wide_text mentions 1 >"$work/w.one.sql"
      wide_text mentions 605 >"$work/w.605.sql"
      a=$(count "$work/w.one.sql" --dialect pgsql)
      b=$(count "$work/w.605.sql" --dialect pgsql)
      awk -v a="$a" -v b="$b" 'BEGIN { printf "mentions 1 -> 605 (pgsql): %13.0f -> %13.0f instructions, ratio %5.2f %s\n", a, b, b / a, (b / a <= 2 ? "" : "OVER 2") }'
      echo "== wide statements: peak memory and CPU time of one run (target: each at most 512 MB and 3 s)"
      [ -x /usr/bin/time ] || { echo "GNU time is needed" >&2; exit 2; }
      builder_schema 50 1000 >"$work/schema.xml"
      for s in "wideunion 6" "widecorrelated 260" "widenames 900" "widetable 1000" "wreads 300" "wreads 5000" \
        "wscalar 260" "mentions 605" "longmentions 950"; do
        read -r shape n <<<"$s"
        f="$work/x.$shape.$n.sql"
        wide_text "$shape" "$n" >"$f"
        /usr/bin/time -f '%M %U %S' -o "$f.time" "$program" --builder --dialect pgsql --metadata "$work/schema.xml" \
          "$f" >"$f.out" || true
        read -r kb user sys <"$f.time"
        awk -v s="$shape" -v n="$n" -v b=$(($(wc -c <"$f") - 1)) -v kb="$kb" -v c="$(awk -v u="$user" -v y="$sys" 'BEGIN { print u + y }')" \
          -v l="$(grep -q '"ok":true' "$f.out" && echo loaded || echo refused)" \
          'BEGIN { printf "%-14s %4d: %5d bytes, %-7s %7.1f MB %5.2f s of CPU %s\n", s, n, b, l, kb / 1024, c, (kb <= 512 * 1024 && c <= 3 ? "" : "OVER") }'
      done
      ;;
    *) echo "unknown section $section" >&2; exit 2 ;;
  esac
done
