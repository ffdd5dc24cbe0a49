SELECT l_returnflag, l_linestatus, SUM(l_quantity) AS sum_qty, SUM(l_extendedprice * (1 - l_discount) * (1 + l_tax)) AS sum_charge, AVG(l_discount) AS avg_disc, COUNT(*) AS count_order
FROM informix.lineitem
WHERE l_shipdate <= DATETIME(1998-12-01) YEAR TO DAY - 90 UNITS DAY
GROUP BY l_returnflag, l_linestatus
ORDER BY l_returnflag, l_linestatus
;
SELECT FIRST 100 s.s_acctbal, s.s_name, n.n_name, p.p_partkey FROM part p, supplier s, partsupp ps, nation n WHERE p.p_partkey = ps.ps_partkey AND s.s_suppkey = ps.ps_suppkey AND p.p_type LIKE '%BRASS' AND ps.ps_supplycost = (SELECT MIN(ps_supplycost) FROM partsupp WHERE p.p_partkey = ps_partkey) ORDER BY s.s_acctbal DESC, n.n_name
;
SELECT o.o_orderpriority, COUNT(*) AS order_count FROM sales.orders o WHERE o.o_orderdate >= DATETIME(1993-07-01) YEAR TO DAY AND EXISTS (SELECT * FROM lineitem l WHERE l.l_orderkey = o.o_orderkey AND l.l_commitdate < l.l_receiptdate) GROUP BY o.o_orderpriority ORDER BY o.o_orderpriority
;
SELECT c.c_custkey, c.c_name, SUM(l.l_extendedprice * (1 - l.l_discount)) AS revenue, n.n_name
FROM customer c
INNER JOIN orders o ON c.c_custkey = o.o_custkey
INNER JOIN lineitem l ON l.l_orderkey = o.o_orderkey
LEFT OUTER JOIN nation n ON c.c_nationkey = n.n_nationkey
WHERE o.o_orderdate >= MDY(10, 1, 1993) AND l.l_returnflag = 'R'
GROUP BY c.c_custkey, c.c_name, n.n_name
HAVING SUM(l.l_extendedprice) > 1000
ORDER BY revenue DESC
;
SELECT SKIP 20 FIRST 10 UNIQUE u.id, u.user_name, u.email FROM shop.users u WHERE u.active = 't' AND u.created_at >= CURRENT YEAR TO SECOND - INTERVAL(30) DAY TO DAY ORDER BY u.created_at DESC
;
SELECT LIMIT 5 p.id, p.name FROM products p ORDER BY p.price DESC
;
SELECT MIDDLE 3 p.id, p.price FROM products p ORDER BY p.price
;
SELECT p.category_id, COUNT(DISTINCT p.id) AS n, total = SUM(p.price), STDEV(p.price) spread, VARIANCE(p.price), RANGE(p.price) FROM products p GROUP BY p.category_id HAVING COUNT(*) > 2
;
SELECT id, CASE WHEN price < 10 THEN 'cheap' WHEN price < 100 THEN 'fair' ELSE 'dear' END AS band, NVL(discount, 0) AS discount FROM products WHERE name LIKE 'x!_%' ESCAPE '!' OR sku NOT LIKE 'A%'
;
SELECT o.id, o.total, (SELECT COUNT(*) FROM order_items i WHERE i.order_id = o.id) AS item_count FROM orders o WHERE o.status IN ('paid', 'shipped') AND o.customer_id NOT IN (SELECT id FROM customers WHERE banned = 1) AND o.total BETWEEN 10 AND 1000
;
SELECT a.id, b.id FROM a LEFT JOIN b ON a.k = b.k RIGHT OUTER JOIN c ON b.k = c.k FULL OUTER JOIN d ON c.k = d.k CROSS JOIN e
;
SELECT * FROM a JOIN b JOIN c ON b.x = c.x ON a.y = b.y, f, (g, h)
;
SELECT id FROM t1 UNION SELECT id FROM t2 UNION ALL SELECT id FROM t3 ORDER BY 1
;
(SELECT id FROM t1) UNION ALL (SELECT id FROM t2 UNION SELECT id FROM t3)
;
SELECT name[1,3], name[4,10] || '...', LENGTH(name), SUBSTR(name, 2, 3), TRIM(name), UPPER(name) FROM customer WHERE name[1,1] = 'A'
;
SELECT TODAY, CURRENT, CURRENT HOUR TO FRACTION(3), USER, DBSERVERNAME, SITENAME, CURRENT_ROLE, DEFAULT_ROLE FROM systables WHERE tabid = 1
;
SELECT DATETIME(2024-05-12 10:30:45.5) YEAR TO FRACTION(1), DATETIME(10:30) HOUR TO MINUTE, DATETIME(12 10) DAY TO HOUR, DATETIME(5-12 10:30:00) MONTH TO SECOND FROM systables WHERE tabid = 1
;
SELECT INTERVAL(5-3) YEAR TO MONTH, INTERVAL(-5) DAY TO DAY, INTERVAL(10 5:30:00) DAY(3) TO SECOND, INTERVAL(10:30.5) MINUTE TO FRACTION, 5 UNITS DAY, 1.5 UNITS HOUR FROM systables WHERE tabid = 1
;
SELECT order_seq.NEXTVAL, order_seq.CURRVAL, stock.order_seq.NEXTVAL FROM systables WHERE tabid = 1
;
SELECT CAST(price AS DECIMAL(10,2)), CAST(name AS VARCHAR(20)), CAST(code AS CHAR(5)), CAST(n AS INT8), CAST(note AS LVARCHAR(400)), price::MONEY(8,2), ts::DATETIME YEAR TO DAY, dur::INTERVAL HOUR(3) TO MINUTE FROM orders
;
SELECT CAST(r AS ROW(x INT, y VARCHAR(10))), CAST(s AS SET(INT NOT NULL)), CAST(m AS MULTISET(CHAR(5))), CAST(l AS LIST(ROW(a INT))), CAST(u AS owner.mytype) FROM things
;
SELECT CAST(r AS ROW(x INT, y VARCHAR(10))), CAST(s AS SET(INT)), CAST(m AS MULTISET(CHAR(5))), CAST(l AS LIST(ROW(a INT))), CAST(u AS owner.mytype), CAST(b AS BOOLEAN), CAST(f AS DOUBLE PRECISION), CAST(c AS CHARACTER VARYING(30)) FROM things
;
SELECT SET{1, 2} FROM things
;
SELECT SET(1, 2, 3), MULTISET(a, b), LIST('x', 'y'), ROW(1, 'a', 2.5), MULTISET(SELECT id FROM t WHERE t.k = things.k) FROM things
;
SELECT id FROM TABLE(MULTISET(SELECT id FROM t)) AS v, things WHERE v.id = things.id
;
SELECT t.rowid, rowid, t.* FROM t WHERE rowid > 10
;
SELECT f(x).a, (addr).city, addr.city, pkg.func(1, 2), x # int FROM people
;
SELECT ?, ?1, :p, :2 FROM t WHERE a = ? AND b = :name
;
SELECT a FROM t WHERE a = 1 OR b <> 2 AND NOT c != 3 AND d !> 4 AND e !< 5 AND f <= 6 AND g >= 7 AND h < 8 AND i > 9
;
SELECT a FROM t WHERE a > ALL (SELECT b FROM u) AND a = SOME (SELECT b FROM u) AND a < ANY (SELECT b FROM u) AND NOT EXISTS (SELECT 1 FROM v WHERE v.a = t.a)
;
SELECT a FROM t WHERE a IS NULL AND b IS NOT NULL AND (c = 1 OR (d = 2 AND e = 3)) AND NOT (f = 4)
;
SELECT a, b FROM t ORDER BY a DESC, b ASC FOR UPDATE OF a, b
;
SELECT a FROM t FOR READ ONLY;
;
SELECT "Mixed Case", "select", sum, count, true, false FROM "Odd Table" "x"
;
SELECT - -a, a - -b, +a, -(a + b) * c / d, a || b || c, ABS(-1), ROUND(a, 2), MOD(a, 3), POW(a, 2) FROM t
;
SELECT TO_CHAR(created, '%Y-%m-%d'), TO_DATE('2024-01-01', '%Y-%m-%d'), ADD_MONTHS(created, 3), LAST_DAY(created), WEEKDAY(created), DBINFO('sqlca.sqlerrd1') FROM orders
;
SELECT db.owner.t.a, t.a, owner.t.a FROM db.owner.t, db..t, owner.t
;
SELECT COUNT(*), COUNT(DISTINCT a), SUM(ALL a), AVG(a), MAX(a), MIN(a) FROM t GROUP BY b, c HAVING MAX(a) > MIN(a) * 2
;
SELECT
;
SELECT a FROM t WHERE a = 1 /* unterminated
