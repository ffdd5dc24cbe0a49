SELECT id, name FROM t WHERE qty > 1 ORDER BY id
;
SELECT * FROM t a LEFT OUTER JOIN u b ON a.id = b.tid ORDER BY a.id, b.a
;
SELECT name, count(*) FROM t GROUP BY name HAVING count(*) >= 1 ORDER BY name
;
SELECT DISTINCT qty FROM t ORDER BY 1
;
SELECT id FROM t WHERE name LIKE 'a%' OR name IS NULL ORDER BY id
;
SELECT id FROM t WHERE name NOT LIKE 'a!%%' ESCAPE '!' ORDER BY id
;
SELECT id FROM t WHERE name GLOB 'a*' ORDER BY id
;
SELECT id FROM t WHERE id IN (SELECT tid FROM u) ORDER BY id
;
SELECT id FROM t WHERE id NOT IN (1, 3) AND qty IS NOT NULL ORDER BY id
;
SELECT id FROM t WHERE qty NOTNULL AND name ISNULL
;
SELECT id FROM t WHERE id BETWEEN 2 AND 4 AND NOT id = 3 ORDER BY id
;
SELECT id, qty == 2, qty != 2, qty <> 2 FROM t ORDER BY id
;
SELECT id FROM t ORDER BY name COLLATE nocase DESC, id
;
SELECT id FROM t ORDER BY name COLLATE "binary", id LIMIT 3
;
SELECT id FROM t ORDER BY id LIMIT 2 OFFSET 1
;
SELECT id FROM t ORDER BY id LIMIT 1, 2
;
SELECT id FROM t ORDER BY id LIMIT 3;
;
SELECT id FROM t UNION SELECT a FROM u ORDER BY 1
;
SELECT id FROM t UNION ALL SELECT a FROM u ORDER BY 1 LIMIT 5
;
SELECT id FROM t EXCEPT SELECT a FROM u ORDER BY 1
;
SELECT id FROM t INTERSECT SELECT a FROM u ORDER BY 1
;
WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT 10) SELECT n FROM r
;
WITH a AS (SELECT id FROM t WHERE id < 3), b(x, 'y') AS (SELECT 2, 3) SELECT * FROM a, b ORDER BY 1
;
SELECT q.id FROM (SELECT id FROM t WHERE qty > 1) AS q ORDER BY 1
;
SELECT * FROM (t JOIN u ON t.id = u.tid) ORDER BY t.id, u.a
;
SELECT t.id, u.a FROM t CROSS JOIN u WHERE t.id = u.a ORDER BY 1
;
SELECT t.id, u.a FROM t, u WHERE t.id = u.tid ORDER BY 1, 2
;
SELECT t.id FROM t INNER JOIN u ON t.id = u.tid ORDER BY 1
;
SELECT id + qty * 2 - 1, id || name, id & 3, id | 4, id << 2, id >> 1, id % 2, -id, ~id, +id FROM t ORDER BY id
;
SELECT - - id, NOT id, - (- id) FROM t ORDER BY id
;
SELECT a + b || c FROM (SELECT 1 AS a, 2 AS b, 3 AS c)
;
SELECT 1 < 2 = 3 < 4, 1 = 1 = 1
;
SELECT CASE WHEN qty > 1 THEN 'many' WHEN qty = 1 THEN 'one' ELSE 'none' END FROM t ORDER BY id
;
SELECT CASE qty WHEN 1 THEN 'x' WHEN 2 THEN 'y' END FROM t ORDER BY id
;
SELECT CAST(price AS INTEGER), CAST(id AS TEXT), CAST(qty AS REAL), CAST('12' AS VARCHAR(5)) FROM t ORDER BY id
;
SELECT count(DISTINCT name), count(name), sum(qty), total(qty), avg(qty), min(id), max(id) FROM t
;
SELECT group_concat(id, ';') FROM (SELECT id FROM t ORDER BY id)
;
SELECT lower(name), upper(name), length(name), coalesce(name, '?'), ifnull(qty, 0), abs(-id) FROM t ORDER BY id
;
SELECT date('2001-02-03', '+1 day'), time('10:00'), datetime('2001-02-03 10:00'), julianday('2001-02-03')
;
SELECT substr(name, 1, 1), replace(name, 'a', 'z'), trim(' x '), typeof(price), nullif(qty, 2) FROM t ORDER BY id
;
SELECT max(id, qty), min(id, 2) FROM t ORDER BY id
;
SELECT EXISTS (SELECT 1 FROM u WHERE u.tid = t.id), (SELECT count(*) FROM u WHERE u.tid = t.id) FROM t ORDER BY id
;
SELECT t.rowid, oid, _rowid_, main.t.id FROM t ORDER BY 1
;
SELECT x, y FROM aux.w ORDER BY x
;
SELECT t.id, w.y FROM main.t JOIN aux.w ON t.id = w.x ORDER BY 1
;
SELECT k, v FROM "o""dd"
;
SELECT [id], "name", `qty` FROM [t] ORDER BY 1
;
SELECT id AS 'x', name 'y', qty AS z, price p FROM t ORDER BY 1
;
SELECT 0x1F, 1.5e2, .5, NULL, 'it''s'
;
SELECT * FROM json_each('[1,2,3]') j ORDER BY 1
;
SELECT id FROM t WHERE name IN (SELECT name FROM t WHERE qty = 2) ORDER BY id
;
SELECT ALL qty FROM t ORDER BY qty
;
SELECT id FROM t WHERE (qty > 1 OR name = 'ab') AND id < 5 ORDER BY id
;
SELECT l_returnflag, l_linestatus, SUM(l_quantity) AS sum_qty, SUM(l_extendedprice) AS sum_base_price, SUM(l_extendedprice * (1 - l_discount)) AS sum_disc_price, SUM(l_extendedprice * (1 - l_discount) * (1 + l_tax)) AS sum_charge, AVG(l_quantity) AS avg_qty, AVG(l_extendedprice) AS avg_price, AVG(l_discount) AS avg_disc, COUNT(*) AS count_order
FROM lineitem
WHERE l_shipdate <= date('1998-12-01', '-90 days')
GROUP BY l_returnflag, l_linestatus
ORDER BY l_returnflag, l_linestatus
;
SELECT s_acctbal, s_name, n_name, p_partkey, p_mfgr, s_address, s_phone, s_comment FROM part, supplier, partsupp, nation, region WHERE p_partkey = ps_partkey AND s_suppkey = ps_suppkey AND p_size = 15 AND p_type LIKE '%BRASS' AND s_nationkey = n_nationkey AND n_regionkey = r_regionkey AND r_name = 'EUROPE' AND ps_supplycost = (SELECT MIN(ps_supplycost) FROM partsupp, supplier, nation, region WHERE p_partkey = ps_partkey AND s_suppkey = ps_suppkey AND s_nationkey = n_nationkey AND n_regionkey = r_regionkey AND r_name = 'EUROPE') ORDER BY s_acctbal DESC, n_name, s_name, p_partkey LIMIT 100
;
SELECT o.o_orderpriority, COUNT(*) AS order_count FROM orders o WHERE o.o_orderdate >= '1993-07-01' AND o.o_orderdate < date('1993-07-01', '+3 months') AND EXISTS (SELECT * FROM lineitem l WHERE l.l_orderkey = o.o_orderkey AND l.l_commitdate < l.l_receiptdate) GROUP BY o.o_orderpriority ORDER BY o.o_orderpriority
;
SELECT c.c_custkey, c.c_name, SUM(l.l_extendedprice * (1 - l.l_discount)) AS revenue, c.c_acctbal, n.n_name
FROM customer c
INNER JOIN orders o ON c.c_custkey = o.o_custkey
INNER JOIN lineitem l ON l.l_orderkey = o.o_orderkey
LEFT OUTER JOIN nation n ON c.c_nationkey = n.n_nationkey
WHERE o.o_orderdate >= '1993-10-01' AND o.o_orderdate < date('1993-10-01', '+3 months') AND l.l_returnflag = 'R'
GROUP BY c.c_custkey, c.c_name, c.c_acctbal, n.n_name
ORDER BY revenue DESC
LIMIT 20
;
SELECT nation, o_year, SUM(amount) AS sum_profit FROM (SELECT n_name AS nation, strftime('%Y', o_orderdate) AS o_year, l_extendedprice * (1 - l_discount) - ps_supplycost * l_quantity AS amount FROM part, supplier, lineitem, partsupp, orders, nation WHERE s_suppkey = l_suppkey AND ps_suppkey = l_suppkey AND ps_partkey = l_partkey AND p_partkey = l_partkey AND o_orderkey = l_orderkey AND s_nationkey = n_nationkey AND p_name LIKE '%green%') AS profit GROUP BY nation, o_year ORDER BY nation, o_year DESC
;
WITH RECURSIVE cnt(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM cnt WHERE x < 1000) SELECT x, x % 7 AS r, CASE WHEN x % 15 = 0 THEN 'FizzBuzz' WHEN x % 5 = 0 THEN 'Buzz' WHEN x % 3 = 0 THEN 'Fizz' ELSE CAST(x AS TEXT) END AS fb FROM cnt ORDER BY x LIMIT 100 OFFSET 10
;
SELECT "Customer Name", [Order Total], `Ship Date` FROM "Sales Orders" so LEFT JOIN [Customers] c ON so.cust_id = c.id WHERE c.region IN ('N', 'S') AND so.total BETWEEN 10 AND 1000 AND c.name NOT GLOB '*test*' ORDER BY 2 COLLATE nocase DESC LIMIT 50, 25
;
SELECT id, name, ? AS p1, ?2 AS p2, :named AS p3, $ dollar AS p4 FROM users WHERE email LIKE :pattern ESCAPE '\' AND created_at > {ts '2020-01-01 00:00:00'} AND flags & 0x0F <> 0
;
