# Sourced by the benchmark scripts: the long statements of growth.sh's shapes (see there).
#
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
    inone) printf 'SELECT a FROM t WHERE b'; for ((i = 0; i < n; i++)); do printf ' AND c IN (x)'; done ;;
    notin) printf 'SELECT a FROM t WHERE b = 0'; for ((i = 0; i < n; i++)); do printf ' AND c NOT IN (1, %d)' "$i"; done ;;
    exists) printf 'SELECT a FROM t WHERE b = 0'; for ((i = 0; i < n; i++)); do printf ' AND EXISTS (SELECT 1 FROM u%d)' "$i"; done ;;
    between) printf 'SELECT a FROM t WHERE b = 0'; for ((i = 0; i < n; i++)); do printf ' AND c BETWEEN 1 AND %d' "$i"; done ;;
    like) printf 'SELECT a FROM t WHERE b = 0'; for ((i = 0; i < n; i++)); do printf " AND c LIKE 'x%d'" "$i"; done ;;
    isnull) printf 'SELECT a FROM t WHERE b = 0'; for ((i = 0; i < n; i++)); do printf ' AND c%d IS NULL' "$i"; done ;;
    whens) printf 'SELECT CASE'; for ((i = 0; i < n; i++)); do printf ' WHEN a = %d THEN %d' "$i" "$i"; done; printf ' END FROM t' ;;
    cases) printf 'SELECT 0'; for ((i = 0; i < n; i++)); do printf ' + CASE WHEN a = %d THEN 1 ELSE 0 END' "$i"; done; printf ' FROM t' ;;
    unions) printf 'SELECT a FROM t0'; for ((i = 1; i < n; i++)); do printf ' UNION SELECT a FROM t%d' "$i"; done ;;
    crossjoins) printf 'SELECT * FROM t0'; for ((i = 1; i < n; i++)); do printf ' CROSS JOIN t%d' "$i"; done ;;
    naturaljoins) printf 'SELECT * FROM t0'; for ((i = 1; i < n; i++)); do printf ' NATURAL JOIN t%d' "$i"; done ;;
    usingjoins) printf 'SELECT * FROM t0'; for ((i = 1; i < n; i++)); do printf ' JOIN t%d USING (k)' "$i"; done ;;
    calls) printf 'SELECT '; for ((i = 0; i < n; i++)); do printf 'f('; done; printf 'a'
      for ((i = 0; i < n; i++)); do printf ')'; done; printf ' FROM t' ;;
    nestedcases) printf 'SELECT '; for ((i = 0; i < n; i++)); do printf 'CASE WHEN a = %d THEN ' "$i"; done; printf '1'
      for ((i = 0; i < n; i++)); do printf ' ELSE 0 END'; done; printf ' FROM t' ;;
    nestedexists) printf 'SELECT a FROM t WHERE '; for ((i = 0; i < n; i++)); do printf 'EXISTS (SELECT 1 FROM t%d WHERE ' "$i"; done
      printf 'a = 1'; for ((i = 0; i < n; i++)); do printf ')'; done ;;
    nestedin) printf 'SELECT a FROM t WHERE '; for ((i = 0; i < n; i++)); do printf 'a IN (SELECT a FROM t%d WHERE ' "$i"; done
      printf 'a = 1'; for ((i = 0; i < n; i++)); do printf ')'; done ;;
    nestedderived) printf 'SELECT a FROM '; for ((i = 0; i < n; i++)); do printf '(SELECT a FROM '; done; printf 't'
      for ((i = 0; i < n; i++)); do printf ') x%d' "$i"; done ;;
    bracketedfrom) printf 'SELECT a FROM '; for ((i = 0; i < 4 * n; i++)); do printf '('; done; printf 't'
      for ((i = 0; i < 4 * n; i++)); do printf ')'; done ;;
    plainjoins) printf 'SELECT * FROM a'; for ((i = 0; i < n; i++)); do printf ' JOIN t%d' "$i"; done ;;
    leftjoins) printf 'SELECT * FROM a'; for ((i = 0; i < n; i++)); do printf ' LEFT JOIN t%d' "$i"; done ;;
    fulljoins) printf 'SELECT * FROM a'; for ((i = 0; i < n; i++)); do printf ' FULL JOIN t%d' "$i"; done ;;
    rightjoins) printf 'SELECT * FROM a'; for ((i = 0; i < n; i++)); do printf ' RIGHT JOIN t%d' "$i"; done ;;
    rightnested) printf 'SELECT * FROM a'; for ((i = 0; i < n; i++)); do printf ' RIGHT JOIN t%d' "$i"; done
      for ((i = 0; i < n; i++)); do printf ' ON 1 = 1'; done ;;
    rightpartial) printf 'SELECT * FROM a'; for ((i = 0; i < 2 * n; i++)); do printf ' RIGHT JOIN t%d' "$i"; done
      for ((i = 0; i < n; i++)); do printf ' ON 1 = 1'; done ;;
    joinpartial) printf 'SELECT * FROM a'; for ((i = 0; i < 2 * n; i++)); do printf ' JOIN t%d' "$i"; done
      for ((i = 0; i < n; i++)); do printf ' ON 1 = 1'; done ;;
    rightalternate) printf 'SELECT * FROM a'
      for ((i = 0; i < n; i++)); do printf ' RIGHT JOIN t%d RIGHT JOIN u%d ON 1 = 1' "$i" "$i"; done ;;
    rightaltplus | joinaltplus) local w=; [ "$shape" = rightaltplus ] && w='RIGHT '
      printf 'SELECT * FROM a'
      for ((i = 0; i < n; i++)); do
        printf ' %sJOIN t%d %sJOIN u%d ON 1 = 1' "$w" "$i" "$w" "$i"
        [ $((i + 1)) = $(((n + 1) / 2)) ] && printf ' +'
      done ;;
    nestedelse) printf 'SELECT '; for ((i = 0; i < n; i++)); do printf 'CASE WHEN a = %d THEN %d ELSE ' "$i" "$i"; done; printf '1'
      for ((i = 0; i < n; i++)); do printf ' END'; done; printf ' FROM t' ;;
    nestedwhen) printf 'SELECT '; for ((i = 0; i < n; i++)); do printf 'CASE WHEN '; done; printf 'a'
      for ((i = 0; i < n; i++)); do printf ' = %d THEN 1 ELSE 0 END' "$i"; done; printf ' FROM t' ;;
    nestedscalar) printf 'SELECT '; for ((i = 0; i < n; i++)); do printf '(SELECT '; done; printf 'a'
      for ((i = 0; i < n; i++)); do printf ' FROM t%d)' "$i"; done; printf ' FROM t' ;;
    nestedlogic) printf 'SELECT a FROM t WHERE '; for ((i = 0; i < n; i++)); do
        printf 'a%d = %d %s (' "$i" "$i" "$([ $((i % 2)) = 0 ] && echo AND || echo OR)"; done
      printf 'b = 1'; for ((i = 0; i < n; i++)); do printf ')'; done ;;
    selectbrackets) printf 'SELECT '; for ((i = 0; i < n; i++)); do printf '('; done; printf 'a'
      for ((i = 0; i < n; i++)); do printf ')'; done; printf ' FROM t' ;;
    wherebrackets) printf 'SELECT a FROM t WHERE '; for ((i = 0; i < n; i++)); do printf '('; done; printf 'a = 1'
      for ((i = 0; i < n; i++)); do printf ')'; done ;;
    operandbrackets) printf 'SELECT a FROM t WHERE '; for ((i = 0; i < n; i++)); do printf '('; done; printf 'a'
      for ((i = 0; i < n; i++)); do printf ')'; done; printf ' = 1' ;;
    inbrackets) printf 'SELECT a FROM t WHERE a IN '; for ((i = 0; i < n; i++)); do printf '('; done; printf '1'
      for ((i = 0; i < n; i++)); do printf ')'; done ;;
    orderbrackets) printf 'SELECT a FROM t ORDER BY '; for ((i = 0; i < n; i++)); do printf '('; done; printf 'a'
      for ((i = 0; i < n; i++)); do printf ')'; done ;;
    onbrackets) printf 'SELECT a FROM t JOIN u ON '; for ((i = 0; i < n; i++)); do printf '('; done; printf 't.a = u.a'
      for ((i = 0; i < n; i++)); do printf ')'; done ;;
    bracketedquery) for ((i = 0; i < n; i++)); do printf '('; done; printf 'SELECT a FROM t'
      for ((i = 0; i < n; i++)); do printf ')'; done ;;
    bracketunions) printf '(SELECT a FROM t0)'; for ((i = 1; i < n; i++)); do printf ' UNION (SELECT a FROM t%d)' "$i"; done ;;
    bracketjoins) printf 'SELECT * FROM '; for ((i = 0; i < n; i++)); do printf '('; done; printf 'a'
      for ((i = 0; i < n; i++)); do printf ' JOIN t%d ON 1 = 1)' "$i"; done ;;
    bracketjoinsright) printf 'SELECT * FROM a'; for ((i = 0; i < n; i++)); do printf ' JOIN (t%d' "$i"; done
      printf ' JOIN u ON 1 = 1'; for ((i = 0; i < n; i++)); do printf ') ON 1 = 1'; done ;;
    notchain) printf 'SELECT a FROM t WHERE '; for ((i = 0; i < n; i++)); do printf 'NOT '; done; printf 'a = 1' ;;
    minuschain) printf 'SELECT '; for ((i = 0; i < n; i++)); do printf -- '- '; done; printf 'a FROM t' ;;
    mixedops) printf 'SELECT a FROM t WHERE a = 1'; for ((i = 1; i < n; i++)); do printf ' + b%d * c%d' "$i" "$i"; done ;;
    callargs) printf 'SELECT f(a0'; for ((i = 1; i < n; i++)); do printf ', a%d' "$i"; done; printf ') FROM t' ;;
    groupby) printf 'SELECT a0 FROM t GROUP BY a0'; for ((i = 1; i < n; i++)); do printf ', a%d' "$i"; done ;;
    orderby) printf 'SELECT a0 FROM t ORDER BY a0'; for ((i = 1; i < n; i++)); do printf ', a%d DESC' "$i"; done ;;
    fromlist) printf 'SELECT * FROM t0'; for ((i = 1; i < n; i++)); do printf ', t%d' "$i"; done ;;
    bracketedor) printf 'SELECT a FROM t WHERE (a0 = 0)'; for ((i = 1; i < n; i++)); do printf ' OR (a%d = %d)' "$i" "$i"; done ;;
    bracketedplus) printf 'SELECT (a0)'; for ((i = 1; i < n; i++)); do printf ' + (a%d)' "$i"; done; printf ' FROM t' ;;
    andor) printf 'SELECT a FROM t WHERE a0 = 0'; for ((i = 1; i < n; i++)); do
        printf ' %s a%d = %d' "$([ $((i % 2)) = 0 ] && echo AND || echo OR)" "$i" "$i"; done ;;
    rowin) printf 'SELECT a FROM t WHERE (a, b) IN ((0, 0)'; for ((i = 1; i < n; i++)); do printf ', (%d, %d)' "$i" "$i"; done; printf ')' ;;
    nestedcasts) printf 'SELECT '; for ((i = 0; i < n; i++)); do printf 'CAST('; done; printf 'a'
      for ((i = 0; i < n; i++)); do printf ' AS INT)'; done; printf ' FROM t' ;;
    calls2) printf 'SELECT '; for ((i = 0; i < n; i++)); do printf 'f('; done; printf 'a'
      for ((i = 0; i < n; i++)); do printf ', %d)' "$i"; done; printf ' FROM t' ;;
    notbrackets) printf 'SELECT a FROM t WHERE '; for ((i = 0; i < n; i++)); do printf 'NOT ('; done; printf 'a = 1'
      for ((i = 0; i < n; i++)); do printf ')'; done ;;
    nestedunions) for ((i = 0; i < n; i++)); do printf '('; done; printf 'SELECT a FROM t'
      for ((i = 0; i < n; i++)); do printf ' UNION SELECT a FROM u%d)' "$i"; done ;;
    rightunions) printf 'SELECT a FROM t'; for ((i = 0; i < n; i++)); do printf ' UNION (SELECT a FROM u%d' "$i"; done
      for ((i = 0; i < n; i++)); do printf ')'; done ;;
    bracketedsum) printf 'SELECT a FROM t WHERE '; for ((i = 0; i < n; i++)); do printf '(a%d + ' "$i"; done; printf '1'
      for ((i = 0; i < n; i++)); do printf ')'; done; printf ' = 1' ;;
    rightrefused) statement rightpartial "$n" | tr -d '\n'; printf ' +' ;;
    joinrefused) statement joinpartial "$n" | tr -d '\n'; printf ' +' ;;
    rightjunk) statement rightpartial "$n" | tr -d '\n'; printf ' x' ;;
    joinjunk) statement joinpartial "$n" | tr -d '\n'; printf ' x' ;;
  esac
  printf '\n'
}

# The statement as measured: its numbers going round at 256 unless NAMES=distinct.
written() {
  if [ "${NAMES:-}" = distinct ]; then statement "$@"; else statement "$@" | perl -pe 's/\d+/$& % 256/ge'; fi
}

# Every shape of statement().
parser_shapes=(plus and or inlist columns joins inone notin exists between like isnull whens cases unions
  crossjoins naturaljoins usingjoins calls plainjoins leftjoins fulljoins rightjoins rightnested rightpartial
  joinpartial rightalternate rightaltplus joinaltplus rightrefused joinrefused rightjunk joinjunk prefixed leftout
  nestedcases nestedexists nestedin nestedderived bracketedfrom nestedelse nestedwhen nestedscalar nestedlogic
  selectbrackets wherebrackets operandbrackets inbrackets orderbrackets onbrackets bracketedquery bracketunions
  bracketjoins bracketjoinsright notchain minuschain mixedops callargs groupby orderby fromlist bracketedor
  bracketedplus andor rowin nestedcasts calls2 notbrackets nestedunions rightunions bracketedsum)

# pieces_within GENERATOR SHAPE BYTES: the most pieces whose text (GENERATOR SHAPE N) is at most BYTES long.
pieces_within() {
  local generator=$1 shape=$2 bytes=$3 lo=1 hi=1 mid
  while [ $(($($generator "$shape" "$hi" | wc -c) - 1)) -le "$bytes" ]; do lo=$hi; hi=$((hi * 2)); done
  while [ $((hi - lo)) -gt 1 ]; do
    mid=$(((lo + hi) / 2))
    if [ $(($($generator "$shape" "$mid" | wc -c) - 1)) -le "$bytes" ]; then lo=$mid; else hi=$mid; fi
  done
  echo "$lo"
}
