SELECT id, name FROM t WHERE qty > 1 ORDER BY id
;
SELECT * FROM t a LEFT OUTER JOIN u b ON a.id = b.tid ORDER BY a.id, b.a
;
SELECT name, COUNT(*) FROM t GROUP BY name HAVING COUNT(*) >= 1 ORDER BY name
;
SELECT DISTINCT qty FROM t ORDER BY 1 DESC NULLS LAST
;
SELECT id FROM t WHERE name LIKE 'a%' OR name IS NULL ORDER BY id
;
SELECT id FROM t WHERE name NOT LIKE 'a!%%' ESCAPE '!' ORDER BY id
;
SELECT r.RDB$RELATION_NAME, r.RDB$SYSTEM_FLAG FROM RDB$RELATIONS r WHERE r.RDB$VIEW_BLR IS NOT NULL
;
SELECT c.id, SUM(o.total) AS total, AVG(o.total) avg_total FROM customers c JOIN orders o ON o.customer_id = c.id WHERE o.placed BETWEEN '2020-01-01' AND '2020-12-31' GROUP BY c.id
;
SELECT "Order Id", "Customer" FROM "Order Lines" WHERE "Quantity" * "Price" > 100 AND "Status" IN ('open', 'held')
;
SELECT a.x, b.y FROM a, b WHERE a.id = b.id AND NOT EXISTS (SELECT 1 FROM c WHERE c.id = a.id)
;
SELECT id FROM t WHERE qty > ALL (SELECT qty FROM u) OR qty = ANY (SELECT qty FROM v)
;
SELECT id FROM t UNION SELECT id FROM u UNION ALL SELECT id FROM v ORDER BY 1
;
SELECT UPPER(name) || ' ' || LOWER(city), COALESCE(phone, '-'), -qty + 2 * (price - 1) / 3 FROM t
;
SELECT d.name, (SELECT COUNT(*) FROM emp e WHERE e.dept = d.id) AS staff FROM dept d FULL JOIN region r ON r.id = d.region
;
SELECT * FROM get_orders(10, 'x') q WHERE q.amount > 0
;
SELECT CURRENT_DATE, CURRENT_TIMESTAMP, CURRENT_USER, USER FROM RDB$DATABASE
;
SELECT id FROM t WHERE name SIMILAR TO '[a-z]+' AND code NOT IN (1, 2, 3)
;
SELECT COUNT(DISTINCT city), MAX(qty), MIN(qty), LEFT(name, 3), RIGHT(name, 2) FROM t
;
SELECT x FROM (SELECT id AS x FROM t WHERE id > 10) s WHERE s.x < 100
;
SELECT FIRST 10 SKIP 20 id FROM t ORDER BY id
;
SELECT CAST(qty AS VARCHAR(10)) FROM t
;
SELECT CASE WHEN qty > 1 THEN 'many' ELSE 'one' END FROM t
;
SELECT id FROM t ROWS 1 TO 10
;
SELECT id FROM t PLAN (t NATURAL)
;
