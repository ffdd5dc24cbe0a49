SELECT x = a.price * 1.2, 'label' = a.nm, a.*, s.t.*, a.qty AS "quantity", a.id_ AS 'id', a.code c
FROM sales.dbo.articles a
WHERE a.price BETWEEN 10 AND 20 AND a.nm LIKE 'A!%%' ESCAPE '!' AND a.kind NOT IN ('x', 'y')
;
SELECT o.k, SUM(o.v) total FROM orders o JOIN items i JOIN parts p ON p.k = i.pk ON i.ok = o.k
GROUP BY o.k HAVING SUM(o.v) > ALL (SELECT MAX(v) FROM orders WHERE k <> o.k)
;
SELECT CAST(a AS NATIONAL CHARACTER VARYING(20)), CAST(b AS INTERVAL DAY(2) TO SECOND(3)),
  CAST(c AS TIME(3) WITH TIME ZONE), CAST(dd AS DOUBLE PRECISION), CAST(e AS dbo.money_t)
FROM t
;
SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.k = t.k) OR t.v IS NOT NULL AND NOT t.w = 3
UNION SELECT b FROM u EXCEPT SELECT c FROM v INTERSECT (SELECT dd FROM w) ORDER BY 1 DESC
;
SELECT {d '2001-02-03'}, {ts '2001-02-03 04:05:06'}, 0x1F, .5e-3, CURRENT_TIMESTAMP, CURRENT_DATE(),
  SUBSTRING(s FROM 2 FOR 3), POSITION('a' IN ('abc')), COALESCE(a, b, c), ~ a, - - 1, a % b, ?, ? 1, :p, @q
FROM [Order Details] od
;
SELECT * FROM dbo.fn_rows(1, 'x') r, (SELECT 1 AS one) dt CROSS JOIN t3 LEFT OUTER JOIN t4 ON t4.k = t3.k
;
SELECT CASE a.kind WHEN 1 THEN 'one' WHEN 2 THEN 'two' ELSE 'many' END, IIF(a.v > 0, a.v, 0)
FROM a WHERE a.v != 1 AND a.w !< 2 AND a.x !> 3
;
