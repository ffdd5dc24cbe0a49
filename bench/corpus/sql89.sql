SELECT l_returnflag, l_linestatus, SUM(l_quantity) AS sum_qty, SUM(l_extendedprice) AS sum_base_price, SUM(l_extendedprice * (1 - l_discount)) AS sum_disc_price, SUM(l_extendedprice * (1 - l_discount) * (1 + l_tax)) AS sum_charge, AVG(l_quantity) AS avg_qty, AVG(l_extendedprice) AS avg_price, AVG(l_discount) AS avg_disc, COUNT(*) AS count_order
FROM lineitem
WHERE l_shipdate <= '1998-09-02'
GROUP BY l_returnflag, l_linestatus
ORDER BY l_returnflag, l_linestatus
;
SELECT s_acctbal, s_name, n_name, p_partkey, p_mfgr, s_address, s_phone, s_comment FROM part, supplier, partsupp, nation, region WHERE p_partkey = ps_partkey AND s_suppkey = ps_suppkey AND p_size = 15 AND p_type LIKE '%BRASS' AND s_nationkey = n_nationkey AND n_regionkey = r_regionkey AND r_name = 'EUROPE' AND ps_supplycost = (SELECT MIN(ps_supplycost) FROM partsupp, supplier, nation, region WHERE p_partkey = ps_partkey AND s_suppkey = ps_suppkey AND s_nationkey = n_nationkey AND n_regionkey = r_regionkey AND r_name = 'EUROPE') ORDER BY s_acctbal DESC, n_name, s_name, p_partkey
;
SELECT o.o_orderpriority, COUNT(*) AS order_count FROM orders o WHERE o.o_orderdate >= '1993-07-01' AND o.o_orderdate < '1993-10-01' AND EXISTS (SELECT * FROM lineitem l WHERE l.l_orderkey = o.o_orderkey AND l.l_commitdate < l.l_receiptdate) GROUP BY o.o_orderpriority ORDER BY o.o_orderpriority
;
SELECT c.c_custkey, c.c_name, SUM(l.l_extendedprice * (1 - l.l_discount)) AS revenue, c.c_acctbal, n.n_name
FROM customer c, orders o, lineitem l, nation n
WHERE c.c_custkey = o.o_custkey AND l.l_orderkey = o.o_orderkey AND c.c_nationkey = n.n_nationkey
  AND o.o_orderdate >= '1993-10-01' AND l.l_returnflag = 'R'
GROUP BY c.c_custkey, c.c_name, c.c_acctbal, n.n_name
HAVING SUM(l.l_extendedprice) > 1000
ORDER BY revenue DESC
;
SELECT a.x, b.y FROM t1 a, t2 b WHERE a.k = b.k AND b.z IN (1, 2, 3, 4, 5) AND (a.v BETWEEN 10 AND 20 OR a.w IS NULL) UNION ALL SELECT c.x, c.y FROM t3 c WHERE c.q NOT LIKE 'abc%'
;
SELECT CASE WHEN p.price > 100 THEN 'high' WHEN p.price > 10 THEN 'mid' ELSE 'low' END AS band, COUNT(DISTINCT p.cat) AS cats, CAST(AVG(p.price) AS DECIMAL(10,2)) AS avgp FROM products p GROUP BY CASE WHEN p.price > 100 THEN 'high' WHEN p.price > 10 THEN 'mid' ELSE 'low' END
;
SELECT e.dept, e.ename FROM emp e WHERE e.sal > (SELECT AVG(e2.sal) FROM emp e2 WHERE e2.dept = e.dept) AND e.mgr IN (SELECT m.empno FROM emp m WHERE m.job = 'MANAGER') ORDER BY 1, 2
;
SELECT a.c1, b.c1 AS c1b, UPPER(a.c3) AS c3, a.c4 || b.c4 AS c4 FROM ta a, tb b, tc c WHERE a.k = b.k AND b.k = c.k AND (NOT (a.f = 1 AND b.f = 2) OR c.g <> 3)
;
SELECT dp.dname, emp_count.n FROM dept dp, (SELECT e.deptno, COUNT(*) AS n FROM emp e GROUP BY e.deptno) emp_count WHERE emp_count.deptno = dp.deptno AND dp.loc IN ('NEW YORK', 'DALLAS') AND emp_count.n >= 3
;
SELECT x.a + x.b * (x.c - 2) / 4 % 3 AS v, -x.dd AS neg, x.e || '-' || x.f AS joined FROM sch.tbl x WHERE x.g <> 0 AND NOT x.h IS NULL AND x.i NOT BETWEEN 1 AND 9
;
SELECT x = a.price * 1.2, 'label' = a.nm, a.*, s.t.*, a.qty AS "quantity", a.id_ AS 'id', a.code c
FROM sales.dbo.articles a
WHERE a.price BETWEEN 10 AND 20 AND a.nm LIKE 'A!%%' ESCAPE '!' AND a.kind NOT IN ('x', 'y')
;
SELECT o.k, SUM(o.v) total FROM orders o, items i, parts p WHERE p.k = i.pk AND i.ok = o.k
GROUP BY o.k HAVING SUM(o.v) > ALL (SELECT MAX(v) FROM orders WHERE k <> o.k)
;
SELECT CAST(a AS CHARACTER(20)), CAST(b AS FLOAT(8)), CAST(c AS NUMERIC(12)), CAST(dd AS DOUBLE PRECISION), CAST(e AS dbo.money_t), CAST(f AS SMALLINT)
FROM t
;
SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.k = t.k) OR t.v IS NOT NULL AND NOT t.w = 3
UNION SELECT b FROM u EXCEPT SELECT c FROM v INTERSECT (SELECT dd FROM w) ORDER BY 1 DESC
;
SELECT {d '2001-02-03'}, {ts '2001-02-03 04:05:06'}, 0x1F, .5e-3, CURRENT_TIMESTAMP, CURRENT_USER,
  COALESCE(a, b, c), ~ a, - - 1, a % b, ?, ? 1, :p, :2
FROM "Order Details" od
;
SELECT * FROM dbo.fn_rows(1, 'x') r, (SELECT 1 AS one) dt, t3, t4 WHERE t4.k = t3.k
;
SELECT CASE a.kind WHEN 1 THEN 'one' WHEN 2 THEN 'two' ELSE 'many' END, NULLIF(a.v, 0)
FROM a WHERE a.v != 1 AND a.w !< 2 AND a.x !> 3
;
SELECT table-name, column-name, row-count, type, name, data, SESSION_USER, SYSTEM_USER
FROM catalog.descriptors d WHERE d.message-text IS NULL OR d.returned-sqlstate = '00000'
;
SELECT c.c_custkey, c.c_name, COUNT(DISTINCT o.o_orderkey) AS orders, UPPER(c.c_name) || ' ' || LOWER(c.c_mktsegment)
FROM customer c, orders o WHERE c.c_custkey = o.o_custkey AND o.o_comment NOT LIKE '%special%requests%'
GROUP BY c.c_custkey, c.c_name, c.c_mktsegment HAVING COUNT(DISTINCT o.o_orderkey) > 2
ORDER BY orders DESC, c.c_custkey;
