# Sourced by the builder's benchmark scripts: builder_text SHAPE N writes the statement of SHAPE with N
# tables, levels or items, on one line.
#   chain         SELECT t0.c0 FROM t0 INNER JOIN t1 ON t1.k = t0.k ... (N tables)
#   exists        SELECT 1 FROM t WHERE EXISTS (SELECT 1 FROM t WHERE EXISTS (... a = 1))
#   in            SELECT a FROM t WHERE a IN (SELECT a FROM t WHERE a IN (... SELECT a FROM t))
#   derived       SELECT a FROM (SELECT a FROM (... SELECT a FROM t ...) d1) d0
#   brackets      SELECT * FROM ((...(t)...))
#   scalar        SELECT a FROM t WHERE a = (SELECT a FROM t WHERE a = (... 1))
#   scalar1       the same without a column: SELECT 1 FROM t WHERE 1 = (SELECT 1 FROM t WHERE 1 = (... 1))
#   with          WITH c1 AS (WITH c0 AS (SELECT a FROM t) SELECT a FROM c0) SELECT a FROM c1 (Oracle, SQLite)
#   orderby       SELECT a FROM t ORDER BY a, a0 DESC, a1 DESC, ...
#   orlike        SELECT a FROM t WHERE b = 1 OR c0 LIKE 'x%' OR c1 LIKE 'x%' ...
#   unions        SELECT 1 FROM t UNION SELECT 1 FROM t ... (N members)
#   bracketquery  ((...(SELECT 1 FROM t)...))
#   bracketfrom   SELECT a FROM ((...(SELECT a FROM t)...)) x
#   bracketexists SELECT 1 FROM t WHERE EXISTS ((...(SELECT 1 FROM t)...))
#   ctes          WITH c0 AS (SELECT a FROM t), c1 AS (SELECT a FROM c0), ... SELECT a FROM cN-1
#   cteunions     WITH c0 AS (SELECT a, b, c, d FROM t), c1 AS (SELECT a, b, c, d FROM c0 UNION SELECT a, b,
#                 c, d FROM c0), ... each CTE reading the one before it and the first; SELECT a, b, c, d FROM cN-1
#   ctereads      WITH c0 AS (SELECT a FROM t0), c1 AS (SELECT a FROM t1), ... SELECT c0.a FROM c0, c1, ...
#                 (N CTEs, each read by the outer query)
#   ctefirst      WITH c0 AS (SELECT a, b FROM t), c1 AS (SELECT a, b FROM c0), c2 AS (SELECT a, b FROM c0), ...
#                 SELECT a, b FROM cN-1 (each CTE reading the first)
#   ctejoins      WITH c0 AS (SELECT a, b FROM t), c1 AS (SELECT x.a, y.b FROM c0 x JOIN c0 y ON y.a = x.a), ...
#                 each CTE joining the one before it to the first; SELECT a, b FROM cN-1
#   cteunion3     WITH c0 AS (SELECT a FROM t), c1 AS (SELECT a FROM c0 UNION SELECT a FROM c0 UNION SELECT a
#                 FROM c0), ... each a union of the one before it, the first and the one halfway; SELECT a FROM cN-1
#   ctestar40     WITH c0 AS (SELECT a0, ..., a39 FROM t), c1 AS (SELECT * FROM c0), ... SELECT * FROM cN-1
#   derivedcols   SELECT * FROM (SELECT a0, ..., aN-1 FROM t) d (N columns)
#   joinon        SELECT * FROM t0 JOIN t t1 ON 1 = 1 JOIN t t2 ON 1 = 1 ... (N joins)
#   joinnest      SELECT * FROM ((...((t0 JOIN t1 ON 1 = 1) JOIN t2 ON t2.k = t1.k)...) JOIN tN ON tN.k = tN-1.k)
#                 (joins in brackets nested N deep)
#   onor          SELECT * FROM t0 JOIN t1 ON t0.a0 = t1.a0 OR t0.a1 = t1.a1 OR ... (N comparisons)
#   whereor       SELECT * FROM t WHERE a0 = 0 OR a1 = 1 OR ... (N items)
#   whereand      SELECT * FROM t WHERE a0 = 0 AND a1 = 1 AND ... (N items)
#   groupby       SELECT a FROM t GROUP BY b0, b1, ... (N columns, none selected)
#   having        SELECT a FROM t GROUP BY a HAVING COUNT(b0) > 0 AND COUNT(b1) > 1 AND ... (N items)
#   andin         SELECT a FROM t WHERE a0 IN (1, 2, 3) AND a1 IN (1, 2, 3) AND ... (N items)
#   derivednamed  SELECT d.a0, ..., d.aN-1 FROM (SELECT a0, ..., aN-1 FROM t) d WHERE d.a0 > 0 AND d.a4 > 0 AND ...
#                 ORDER BY d.a0, d.a4, ... (N columns, each output, every 4th filtered and sorted)
#   groupsame     SELECT a, a, ... FROM t GROUP BY a, a, ... (N times each)
#   groupwhere    SELECT a, a, ... FROM t WHERE a > 0 AND a > 0 ... GROUP BY a, a, ... (N times each)
#   unionsorted   SELECT a0, ..., aN-1 FROM t UNION SELECT a0, ..., aN-1 FROM t ORDER BY a0, ..., aN-1
#   correlated    SELECT a FROM t t0 WHERE a = (SELECT a FROM t t1 WHERE t1.b = t0.b AND a = (... 1)) (N levels)
#   correlatedcol SELECT (SELECT (... (SELECT b FROM t tN WHERE tN.b = t0.b) ...) FROM t t1 WHERE t1.b = t0.b)
#                 FROM t t0 (N levels of scalar subqueries in the select list, each reading t0)
#   star          WITH c0 AS (SELECT a0, ..., a199 FROM t) SELECT * FROM c0 x0, c0 x1, ... (N copies of the CTE)
#   starchain     WITH c0 AS (SELECT a0, ..., a199 FROM t), c1 AS (SELECT * FROM c0), ... SELECT * FROM cN-1
#   stardouble    WITH c0 AS (SELECT a0, ..., a9 FROM t), c1 AS (SELECT * FROM c0 x, c0 y), ... SELECT * FROM cN
#                 (each level doubles the fields: 10 * 2^N)
#   startwo       WITH c0 AS (SELECT a0, ..., a79 FROM t), c1 AS (SELECT * FROM c0 x0, ..., c0 x119)
#                 SELECT * FROM c1 y0, ..., c1 yN-1 (9,600 fields a copy)
#   starwide      stardouble's CTEs to c10 (10,240 fields), then d0 AS (SELECT * FROM c10), ... dN-1 AS (SELECT *
#                 FROM c10) SELECT * FROM dN-1
repeat() { local s=$1 n=$2 out=; for ((i = 0; i < n; i++)); do out+=$s; done; printf '%s' "$out"; }
# The CTE of 200 columns that star and starchain expand.
columns200() { local i t="WITH c0 AS (SELECT a0"; for ((i = 1; i < 200; i++)); do t+=", a$i"; done; printf '%s FROM t)' "$t"; }
# The CTEs of stardouble: c0 of 10 columns, then N levels each joining the one before to itself.
doubling() {
  local i t="WITH c0 AS (SELECT a0, a1, a2, a3, a4, a5, a6, a7, a8, a9 FROM t)"
  for ((i = 1; i <= $1; i++)); do t+=", c$i AS (SELECT * FROM c$((i - 1)) x, c$((i - 1)) y)"; done
  printf '%s' "$t"
}
builder_text() {
  local shape=$1 n=$2 t i u
  case $shape in
    chain) t="SELECT t0.c0 FROM t0"
      for ((i = 1; i < n; i++)); do t+=" INNER JOIN t$i ON t$i.k = t$((i - 1)).k"; done ;;
    exists) t="SELECT 1 FROM t WHERE a = 1"
      for ((i = 0; i < n; i++)); do t="SELECT 1 FROM t WHERE EXISTS ($t)"; done ;;
    in) t="SELECT a FROM t"
      for ((i = 0; i < n; i++)); do t="SELECT a FROM t WHERE a IN ($t)"; done ;;
    derived) t="SELECT a FROM t"
      for ((i = 0; i < n; i++)); do t="SELECT a FROM ($t) d$i"; done ;;
    brackets) t="SELECT * FROM $(repeat '(' "$n")t$(repeat ')' "$n")" ;;
    scalar) t="SELECT a FROM t WHERE a = $(repeat '(SELECT a FROM t WHERE a = ' "$n")1$(repeat ')' "$n")" ;;
    scalar1) t="SELECT 1 FROM t WHERE 1 = $(repeat '(SELECT 1 FROM t WHERE 1 = ' "$n")1$(repeat ')' "$n")" ;;
    with) t="SELECT a FROM t"
      for ((i = 0; i < n; i++)); do t="WITH c$i AS ($t) SELECT a FROM c$i"; done ;;
    orderby) t="SELECT a FROM t ORDER BY a"
      for ((i = 0; i < n; i++)); do t+=", a$i DESC"; done ;;
    orlike) t="SELECT a FROM t WHERE b = 1"
      for ((i = 0; i < n; i++)); do t+=" OR c$i LIKE 'x%'"; done ;;
    unions) t="SELECT 1 FROM t$(repeat ' UNION SELECT 1 FROM t' $((n - 1)))" ;;
    bracketquery) t="$(repeat '(' "$n")SELECT 1 FROM t$(repeat ')' "$n")" ;;
    bracketfrom) t="SELECT a FROM $(repeat '(' "$n")SELECT a FROM t$(repeat ')' "$n") x" ;;
    bracketexists) t="SELECT 1 FROM t WHERE EXISTS $(repeat '(' "$n")SELECT 1 FROM t$(repeat ')' "$n")" ;;
    ctes) t="WITH c0 AS (SELECT a FROM t)"
      for ((i = 1; i < n; i++)); do t+=", c$i AS (SELECT a FROM c$((i - 1)))"; done
      t+=" SELECT a FROM c$((n - 1))" ;;
    cteunions) t="WITH c0 AS (SELECT a, b, c, d FROM t)"
      for ((i = 1; i < n; i++)); do t+=", c$i AS (SELECT a, b, c, d FROM c$((i - 1)) UNION SELECT a, b, c, d FROM c0)"; done
      t+=" SELECT a, b, c, d FROM c$((n - 1))" ;;
    ctereads) t="WITH c0 AS (SELECT a FROM t0)" u=" SELECT c0.a FROM c0"
      for ((i = 1; i < n; i++)); do t+=", c$i AS (SELECT a FROM t$i)"; u+=", c$i"; done
      t+=$u ;;
    ctefirst) t="WITH c0 AS (SELECT a, b FROM t)"
      for ((i = 1; i < n; i++)); do t+=", c$i AS (SELECT a, b FROM c0)"; done
      t+=" SELECT a, b FROM c$((n - 1))" ;;
    ctejoins) t="WITH c0 AS (SELECT a, b FROM t)"
      for ((i = 1; i < n; i++)); do t+=", c$i AS (SELECT x.a, y.b FROM c$((i - 1)) x JOIN c0 y ON y.a = x.a)"; done
      t+=" SELECT a, b FROM c$((n - 1))" ;;
    cteunion3) t="WITH c0 AS (SELECT a FROM t)"
      for ((i = 1; i < n; i++)); do
        t+=", c$i AS (SELECT a FROM c$((i - 1)) UNION SELECT a FROM c0 UNION SELECT a FROM c$((i / 2)))"
      done
      t+=" SELECT a FROM c$((n - 1))" ;;
    ctestar40) t="WITH c0 AS (SELECT a0"
      for ((i = 1; i < 40; i++)); do t+=", a$i"; done
      t+=" FROM t)"
      for ((i = 1; i < n; i++)); do t+=", c$i AS (SELECT * FROM c$((i - 1)))"; done
      t+=" SELECT * FROM c$((n - 1))" ;;
    derivedcols) t="SELECT * FROM (SELECT a0"
      for ((i = 1; i < n; i++)); do t+=", a$i"; done
      t+=" FROM t) d" ;;
    joinon) t="SELECT * FROM t0"
      for ((i = 1; i <= n; i++)); do t+=" JOIN t t$i ON 1 = 1"; done ;;
    joinnest) t="(t0 JOIN t1 ON 1 = 1)"
      for ((i = 2; i <= n; i++)); do t="($t JOIN t$i ON t$i.k = t$((i - 1)).k)"; done
      t="SELECT * FROM $t" ;;
    onor) t="SELECT * FROM t0 JOIN t1 ON t0.a0 = t1.a0"
      for ((i = 1; i < n; i++)); do t+=" OR t0.a$i = t1.a$i"; done ;;
    whereor | whereand) local op=OR; [ "$shape" = whereand ] && op=AND
      t="SELECT * FROM t WHERE a0 = 0"
      for ((i = 1; i < n; i++)); do t+=" $op a$i = $i"; done ;;
    groupby) t="SELECT a FROM t GROUP BY b0"
      for ((i = 1; i < n; i++)); do t+=", b$i"; done ;;
    having) t="SELECT a FROM t GROUP BY a HAVING COUNT(b0) > 0"
      for ((i = 1; i < n; i++)); do t+=" AND COUNT(b$i) > $i"; done ;;
    andin) t="SELECT a FROM t WHERE a0 IN (1, 2, 3)"
      for ((i = 1; i < n; i++)); do t+=" AND a$i IN (1, 2, 3)"; done ;;
    derivednamed) local w=" WHERE d.a0 > 0" o=" ORDER BY d.a0"
      t="SELECT d.a0" u="(SELECT a0"
      for ((i = 1; i < n; i++)); do
        t+=", d.a$i" u+=", a$i"
        ((i % 4)) || { w+=" AND d.a$i > 0" o+=", d.a$i"; }
      done
      t+=" FROM $u FROM t) d$w$o" ;;
    groupsame | groupwhere) local w=
      [ "$shape" = groupwhere ] && w=" WHERE a > 0$(repeat ' AND a > 0' $((n - 1)))"
      t="SELECT a$(repeat ', a' $((n - 1))) FROM t$w GROUP BY a$(repeat ', a' $((n - 1)))" ;;
    unionsorted) u="a0"
      for ((i = 1; i < n; i++)); do u+=", a$i"; done
      t="SELECT $u FROM t UNION SELECT $u FROM t ORDER BY $u" ;;
    correlated) t="SELECT a FROM t t0 WHERE a = "
      for ((i = 1; i <= n; i++)); do t+="(SELECT a FROM t t$i WHERE t$i.b = t$((i - 1)).b AND a = "; done
      t+="1$(repeat ')' "$n")" ;;
    correlatedcol) t="b"
      for ((i = n; i >= 1; i--)); do t="(SELECT $t FROM t t$i WHERE t$i.b = t0.b)"; done
      t="SELECT $t FROM t t0" ;;
    star) t="$(columns200) SELECT * FROM c0 x0"
      for ((i = 1; i < n; i++)); do t+=", c0 x$i"; done ;;
    starchain) t=$(columns200)
      for ((i = 1; i < n; i++)); do t+=", c$i AS (SELECT * FROM c$((i - 1)))"; done
      t+=" SELECT * FROM c$((n - 1))" ;;
    stardouble) t=$(doubling "$n")" SELECT * FROM c$n" ;;
    startwo) t="WITH c0 AS (SELECT a0"
      for ((i = 1; i < 80; i++)); do t+=", a$i"; done
      t+=" FROM t), c1 AS (SELECT * FROM c0 x0"
      for ((i = 1; i < 120; i++)); do t+=", c0 x$i"; done
      t+=") SELECT * FROM c1 y0"
      for ((i = 1; i < n; i++)); do t+=", c1 y$i"; done ;;
    starwide) t=$(doubling 10)
      for ((i = 0; i < n; i++)); do t+=", d$i AS (SELECT * FROM c10)"; done
      t+=" SELECT * FROM d$((n - 1))" ;;
    *) wide_text "$shape" "$n" && return
      echo "unknown shape $shape" >&2; return 2 ;;
  esac
  printf '%s\n' "$t"
}

# Wide sources read many times, and columns named many times among wide ones. The shapes named wide*
# read the schema builder_schema writes (give it with --metadata): 50 tables t0 ... t49 of 1,000 columns,
# tI's columns named tIc0 ... tIc999.
#   wideunion      UNION ALL of N branches, each joining the 50 tables and naming 3 columns
#   widecorrelated SELECT (SELECT tK.tKc5 FROM tK WHERE tK.tKc0 = t0.t0c0), ... FROM t0 (N scalar subqueries)
#   widenames      the join of the 50 tables naming N columns without qualifiers
#   widetable      SELECT t0c0, ..., t0cN-1 FROM t0 WHERE t0c0 = 0 AND ... t0cN-1 = N-1
#   wreads         WITH w AS (SELECT a0, ..., a999 FROM t) SELECT 1 FROM w x0, ..., w xN-1
#   wscalar        the same w read by N scalar subqueries: SELECT (SELECT x0.a0 FROM w x0), ... FROM t
#   mentions       a CTE chain of 20,480 fields (11 levels each joining the one before to itself) read as
#                  SELECT z.a9, z.a9, ... FROM c11 z (N mentions)
#   longmentions   the same with column names of 60 characters
# builder_schema TABLES COLUMNS: the metadata XML of that schema.
builder_schema() {
  local tables=$1 columns=$2 i j t
  printf '<metadata>'
  for ((i = 0; i < tables; i++)); do
    t="<table><name name=\"t$i\" case_sens=\"0\"/><fields>"
    for ((j = 0; j < columns; j++)); do t+="<field><name><item name=\"t${i}c$j\" case_sens=\"0\"/></name></field>"; done
    printf '%s</fields></table>' "$t"
  done
  printf '</metadata>\n'
}
# The FROM clause of the 50 tables, each joined to the one before.
wide_join() {
  local i t="FROM t0"
  for ((i = 1; i < 50; i++)); do t+=" INNER JOIN t$i ON t$i.t${i}c0 = t$((i - 1)).t$((i - 1))c0"; done
  printf '%s' "$t"
}
# WITH w of 1,000 columns.
wide_cte() { local i t="WITH w AS (SELECT a0"; for ((i = 1; i < 1000; i++)); do t+=", a$i"; done; printf '%s FROM t)' "$t"; }
# The doubling chain to c11 whose first CTE's columns are named PREFIX0 ... PREFIX9.
mention_chain() {
  local prefix=$1 i t="WITH c0 AS (SELECT ${1}0"
  for ((i = 1; i < 10; i++)); do t+=", $prefix$i"; done
  t+=" FROM t)"
  for ((i = 1; i <= 11; i++)); do t+=", c$i AS (SELECT * FROM c$((i - 1)) x, c$((i - 1)) y)"; done
  printf '%s' "$t"
}
wide_text() {
  local shape=$1 n=$2 t i k p
  case $shape in
    wideunion) local branch
      branch="SELECT t0.t0c1, t25.t25c2, t49.t49c3 $(wide_join)"
      t=$branch
      for ((i = 1; i < n; i++)); do t+=" UNION ALL $branch"; done ;;
    widecorrelated) t="SELECT (SELECT t1.t1c5 FROM t1 WHERE t1.t1c0 = t0.t0c0)"
      for ((i = 1; i < n; i++)); do
        k=$((1 + i % 49))
        t+=", (SELECT t$k.t${k}c5 FROM t$k WHERE t$k.t${k}c0 = t0.t0c0)"
      done
      t+=" FROM t0" ;;
    widenames) t="SELECT t0c1"
      for ((i = 1; i < n; i++)); do t+=", t$((i % 50))c$((1 + i / 50))"; done
      t+=" $(wide_join)" ;;
    widetable) t="SELECT t0c0" p=" WHERE t0c0 = 0"
      for ((i = 1; i < n; i++)); do t+=", t0c$i"; p+=" AND t0c$i = $i"; done
      t+=" FROM t0$p" ;;
    wreads) t="$(wide_cte) SELECT 1 FROM w x0"
      for ((i = 1; i < n; i++)); do t+=", w x$i"; done ;;
    wscalar) t="$(wide_cte) SELECT (SELECT x0.a0 FROM w x0)"
      for ((i = 1; i < n; i++)); do t+=", (SELECT x$i.a$i FROM w x$i)"; done
      t+=" FROM t" ;;
    mentions | longmentions)
      p=a; [ "$shape" = longmentions ] && p=$(printf 'b%.0s' {1..58})_
      t="$(mention_chain "$p") SELECT z.${p}9"
      for ((i = 1; i < n; i++)); do t+=", z.${p}9"; done
      t+=" FROM c11 z" ;;
    *) return 1 ;;
  esac
  printf '%s\n' "$t"
}
