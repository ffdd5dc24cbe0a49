SELECT id, name FROM t WHERE qty > 1 ORDER BY id
;
SELECT * FROM t a LEFT OUTER JOIN u b ON a.id = b.tid ORDER BY a.id, b.a
;
SELECT name, COUNT(*) FROM t GROUP BY name HAVING COUNT(*) >= 1 ORDER BY name
;
SELECT DISTINCT qty FROM t ORDER BY 1 DESC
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
SELECT id FROM t WHERE qty > ALL (SELECT qty FROM u) OR qty = ANY (SELECT qty FROM v) OR qty !< SOME (SELECT qty FROM w)
;
SELECT id FROM t UNION SELECT id FROM u UNION ALL SELECT id FROM v ORDER BY 1 ROWS 1 TO 10
;
SELECT UPPER(name) || ' ' || LOWER(city), COALESCE(phone, '-'), -qty + 2 * (price - 1) / 3 FROM t
;
SELECT d.name, (SELECT COUNT(*) FROM emp e WHERE e.dept = d.id) AS staff FROM dept d FULL JOIN region r ON r.id = d.region
;
SELECT * FROM get_orders(10, 'x') q WHERE q.amount > 0
;
SELECT name FROM customers WHERE name CONTAINING 'inc' AND city NOT STARTING WITH 'New' AND zip STARTING '9'
;
SELECT e.name FROM emp e WHERE SINGULAR (SELECT * FROM emp m WHERE m.id = e.manager_id)
;
SELECT TRANSACTION tr_report DISTINCT dept FROM emp WHERE hired >= CAST('2001-01-01' AS DATE)
;
SELECT id, EXTRACT(YEAR FROM hired), EXTRACT(WEEKDAY FROM hired), CAST(salary AS NUMERIC(12, 2)) FROM emp
;
SELECT CASE WHEN qty > 10 THEN 'many' WHEN qty > 0 THEN 'some' ELSE 'none' END, CASE status WHEN 1 THEN 'on' END FROM t
;
SELECT id FROM emp ORDER BY salary DESC ROWS 10 PERCENT WITH TIES
;
SELECT id FROM emp ORDER BY id ROWS 1 BY 5 PERCENT
;
SELECT id FROM emp ORDER BY id ROWS (? - 1) * 20 + 1 TO ? * 20
;
SELECT e.id, d.name FROM emp e JOIN dept d ON d.id = e.dept PLAN JOIN (e NATURAL, d INDEX (rdb$primary1, dept_name_idx))
;
SELECT id FROM emp PLAN SORT MERGE (emp ORDER emp_idx) UNION SELECT id FROM old_emp PLAN (old_emp NATURAL)
;
SELECT id, name FROM emp WHERE id = :emp_id AND dept = ? 2 FOR UPDATE OF name
;
SELECT USER, CURRENT_DATE, CURRENT_TIME, CURRENT_TIMESTAMP, RDB$DB_KEY, 0x1F, 1.5e3 FROM RDB$DATABASE
;
SELECT a.id FROM a JOIN b JOIN c ON c.x = b.x ON b.y = a.y WHERE a.z <> 1 AND a.w != 2 AND a.v !> 3
;
SELECT name "Name", price 'Price' FROM items WHERE CAST(price AS DOUBLE PRECISION) > 1.5 AND code IS NOT NULL
;
SELECT FIRST 10 id FROM t
;
WITH r AS (SELECT id FROM t) SELECT * FROM r
;
SELECT id FROM t WHERE d = {d '2001-01-01'}
;
