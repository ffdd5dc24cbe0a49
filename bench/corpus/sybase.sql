SELECT l_returnflag, l_linestatus, SUM(l_quantity) AS sum_qty, SUM(l_extendedprice * (1 - l_discount) * (1 + l_tax)) AS sum_charge, AVG(l_discount) AS avg_disc, COUNT(*) AS count_order
FROM dbo.lineitem
WHERE l_shipdate <= DATEADD(day, -90, '1998-12-01')
GROUP BY l_returnflag, l_linestatus
ORDER BY l_returnflag, l_linestatus
;
SELECT TOP 100 s.s_acctbal, s.s_name, n.n_name, p.p_partkey FROM part p, supplier s, partsupp ps, nation n WHERE p.p_partkey = ps.ps_partkey AND s.s_suppkey = ps.ps_suppkey AND p.p_type LIKE '%BRASS' AND ps.ps_supplycost = (SELECT MIN(ps_supplycost) FROM partsupp WHERE p.p_partkey = ps_partkey) ORDER BY s.s_acctbal DESC, n.n_name
;
SELECT o.o_orderpriority, COUNT(*) AS order_count FROM [Sales].[Orders] AS o WHERE o.o_orderdate >= '1993-07-01' AND EXISTS (SELECT * FROM lineitem l WHERE l.l_orderkey = o.o_orderkey AND l.l_commitdate < l.l_receiptdate) GROUP BY o.o_orderpriority ORDER BY o.o_orderpriority
;
SELECT c.c_custkey, c.c_name, SUM(l.l_extendedprice * (1 - l.l_discount)) AS revenue, n.n_name
FROM customer c
INNER JOIN orders o ON c.c_custkey = o.o_custkey
INNER JOIN lineitem l ON l.l_orderkey = o.o_orderkey
LEFT OUTER JOIN nation n ON c.c_nationkey = n.n_nationkey
WHERE o.o_orderdate >= CONVERT(datetime, '1993-10-01', 120) AND l.l_returnflag = 'R'
GROUP BY c.c_custkey, c.c_name, n.n_name
HAVING SUM(l.l_extendedprice) > 1000
ORDER BY revenue DESC
;
SELECT DISTINCT TOP 10 START AT 11 u.id, u.[user name], u.email FROM shop.dbo.users AS u WHERE u.active = 1 AND u.created_at >= DATEADD(dd, -30, GETDATE()) ORDER BY u.created_at DESC
;
SELECT FIRST p.id, p.name FROM products p ORDER BY p.price DESC
;
SELECT p.category_id, COUNT(DISTINCT p.id) AS n, total = SUM(p.price) FROM products p GROUP BY p.category_id
;
SELECT id, CASE WHEN price < 10 THEN 'cheap' WHEN price < 100 THEN 'fair' ELSE 'dear' END AS band, ISNULL(discount, 0) AS discount FROM products WHERE name LIKE 'x!_%' ESCAPE '!' OR sku NOT LIKE '[0-9]%'
;
SELECT o.id, o.total, (SELECT COUNT(*) FROM order_items i WHERE i.order_id = o.id) AS item_count FROM orders o WHERE o.status IN ('paid', 'shipped') AND o.customer_id NOT IN (SELECT id FROM customers WHERE banned = 1) AND o.total BETWEEN 10 AND 1000
;
SELECT IF o.total > 100 THEN 'big' ELSE 'small' ENDIF AS size, o.id FROM orders o
;
SELECT a.id, b.id FROM a CROSS JOIN b WHERE a.k * 2 = b.k
;
SELECT name, LIST(DISTINCT city) AS cities, STDDEV(age) FROM people GROUP BY name HAVING COUNT(*) > 2
;
SELECT @@version, @@rowcount, @@spid, CURRENT_USER, CURRENT_TIMESTAMP
;
SELECT id FROM t1 UNION SELECT id FROM t2 UNION ALL SELECT id FROM t3 ORDER BY 1
;
SELECT id FROM t1 EXCEPT SELECT id FROM t2 INTERSECT SELECT id FROM t3
;
SELECT CAST(a AS VARCHAR(20)), CAST(b AS NUMERIC(10, 2)), CAST(c AS NATIONAL CHARACTER VARYING(30)), CAST(d AS DOUBLE PRECISION), CONVERT(VARCHAR(10), e, 103) FROM t
;
SELECT x = a + 1, 'Label' = b, c 'Other', d AS e, t.* FROM t
;
SELECT a & 0x0F, a | 4, a ^ b, ~ a, - - 5, 'a' || 'b' FROM flags
;
SELECT * FROM a LEFT JOIN b INNER JOIN c ON b.id = c.id ON a.id = b.id
;
SELECT * FROM (SELECT id, SUM(total) AS s FROM orders GROUP BY id) q WHERE q.s > 100
;
SELECT t.id, {d '2008-01-31'}, {ts '2008-01-01 10:00:00'} FROM t WHERE t.d > {d '2000-01-01'}
;
SELECT COUNT(*) FROM orders o WHERE o.total >= ALL (SELECT total FROM orders WHERE status = 'x') OR o.total = ANY (SELECT 1)
;
SELECT e.name, m.name AS manager FROM employees e LEFT OUTER JOIN employees m ON e.manager_id = m.id RIGHT JOIN dept d ON d.id = e.dept_id FULL OUTER JOIN region r ON r.id = d.region_id
;
SELECT TOP 5 * FROM dbo.f(1, 2) r
;
SELECT UPPER(LEFT(name, 1)) || LOWER(SUBSTRING(name, 2, 100)), RIGHT(code, 3), CHAR(65), LENGTH(name) FROM people WHERE name IS NOT NULL
;
SELECT [select], "from", count, sum, readpast FROM [order details]
;
SELECT a FROM t WHERE NOT (a = 1 OR b = 2) AND c <> 3 AND d != 4 AND e !< 5 AND f !> 6
;
SELECT TOP ? a FROM t WHERE a = :p AND b = ?1 AND c = @name
;
SELECT YEAR(o.date) AS y, MONTH(o.date) AS m, SUM(o.total) FROM orders o GROUP BY YEAR(o.date), MONTH(o.date) ORDER BY y DESC, m ASC
;
SELECT DATEFORMAT(NOW(), 'yyyy-mm-dd'), DAYS(a.d1, a.d2), TODAY() FROM a
;
WITH recent AS (SELECT o_custkey, MAX(o_orderdate) AS last_order FROM dbo.orders WITH (NOLOCK) GROUP BY o_custkey)
SELECT c.c_name, r.last_order FROM dbo.customer c (HOLDLOCK) JOIN recent r ON r.o_custkey = c.c_custkey
ORDER BY r.last_order DESC
OPTION (HASH GROUP, FAST 10)
;
SELECT o.o_orderkey, l.l_linenumber FROM sales..orders o LEFT HASH JOIN sales..lineitem l ON l.l_orderkey = o.o_orderkey
FOR BROWSE
;
SELECT c.c_name, o.o_totalprice FROM customer c, orders o WHERE c.c_custkey *= o.o_custkey AND o.identitycol > 100
;
SELECT p.p_name, s.s_name FROM part p JOIN partsupp ps JOIN supplier s ON s.s_suppkey = ps.ps_suppkey, @@spt_values(1) v
;
