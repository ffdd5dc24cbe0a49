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
FROM customer c
INNER JOIN orders o ON c.c_custkey = o.o_custkey
INNER JOIN lineitem l ON l.l_orderkey = o.o_orderkey
LEFT OUTER JOIN nation n ON c.c_nationkey = n.n_nationkey
WHERE o.o_orderdate >= '1993-10-01' AND l.l_returnflag = 'R'
GROUP BY c.c_custkey, c.c_name, c.c_acctbal, n.n_name
HAVING SUM(l.l_extendedprice) > 1000
ORDER BY revenue DESC
;
SELECT a.x, b.y FROM t1 a LEFT JOIN t2 b ON a.k = b.k AND b.z IN (1, 2, 3, 4, 5) WHERE a.v BETWEEN 10 AND 20 OR a.w IS NULL UNION ALL SELECT c.x, c.y FROM t3 c WHERE c.q NOT LIKE 'abc%'
;
SELECT CASE WHEN p.price > 100 THEN 'high' WHEN p.price > 10 THEN 'mid' ELSE 'low' END AS band, COUNT(DISTINCT p.cat) AS cats, CAST(AVG(p.price) AS DECIMAL(10,2)) AS avgp FROM products p GROUP BY CASE WHEN p.price > 100 THEN 'high' WHEN p.price > 10 THEN 'mid' ELSE 'low' END
;
SELECT e.dept, e.ename FROM emp e WHERE e.sal > (SELECT AVG(e2.sal) FROM emp e2 WHERE e2.dept = e.dept) AND e.mgr IN (SELECT m.empno FROM emp m WHERE m.job = 'MANAGER') ORDER BY 1, 2
;
SELECT COALESCE(a.c1, b.c1) AS c1, NULLIF(a.c2, 0) AS c2, UPPER(TRIM(a.c3)) AS c3, SUBSTRING(a.c4 FROM 1 FOR 3) AS c4 FROM ta a FULL OUTER JOIN tb b ON a.k = b.k CROSS JOIN tc c WHERE NOT (a.f = 1 AND b.f = 2) OR c.g <> 3
;
SELECT dp.dname, emp_count.n FROM dept dp INNER JOIN (SELECT e.deptno, COUNT(*) AS n FROM emp e GROUP BY e.deptno) emp_count ON emp_count.deptno = dp.deptno WHERE dp.loc IN ('NEW YORK', 'DALLAS') AND emp_count.n >= 3
;
SELECT x.a + x.b * (x.c - 2) / 4 % 3 AS v, -x.dd AS neg, x.e || '-' || x.f AS joined FROM sch.tbl x WHERE x.g <> 0 AND NOT x.h IS NULL AND x.i NOT BETWEEN 1 AND 9
;
SELECT x = a.price * 1.2, 'label' = a.nm, a.*, s.t.*, a.qty AS "quantity", a.id_ AS 'id', a.code c
FROM sales.dbo.articles a
WHERE a.price BETWEEN 10 AND 20 AND a.nm LIKE 'A!%%' ESCAPE '!' AND a.kind NOT IN ('x', 'y')
;
SELECT o.k, SUM(o.v) total FROM orders o JOIN items i JOIN parts p ON p.k = i.pk ON i.ok = o.k
GROUP BY o.k HAVING SUM(o.v) > ALL (SELECT MAX(v) FROM orders WHERE k <> o.k)
;
SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.k = t.k) OR t.v IS NOT NULL AND NOT t.w = 3
UNION SELECT b FROM u EXCEPT SELECT c FROM v INTERSECT (SELECT dd FROM w) ORDER BY 1 DESC
;
SELECT * FROM dbo.fn_rows(1, 'x') r, (SELECT 1 AS one) dt CROSS JOIN t3 LEFT OUTER JOIN t4 ON t4.k = t3.k
;
SELECT EXTRACT(YEAR FROM o.o_orderdate) AS o_year, EXTRACT(TIMEZONE_HOUR FROM o.ts),
  DATE '1995-01-01', TIME '10:00:00', TIMESTAMP '1995-01-01 10:00:00', SESSION_USER, SYSTEM_USER
FROM orders o WHERE o.o_orderdate >= DATE '1995-01-01' AND o.o_orderdate < DATE '1997-01-01'
;
SELECT c.c_custkey, c.c_name, COUNT(DISTINCT o.o_orderkey) AS orders, UPPER(c.c_name) || ' ' || LOWER(c.c_mktsegment)
FROM customer c LEFT OUTER JOIN orders o ON c.c_custkey = o.o_custkey AND o.o_comment NOT LIKE '%special%requests%'
GROUP BY c.c_custkey, c.c_name, c.c_mktsegment HAVING COUNT(DISTINCT o.o_orderkey) > 2
ORDER BY orders DESC, c.c_custkey
;
SELECT o_orderkey, CAST(o_totalprice AS DECIMAL(15, 2)) AS price, o_orderdate FROM orders WHERE (o_orderstatus = 'F') OR o_totalprice > 1000 AND TRUE ORDER BY o_orderdate DESC NULLS LAST, o_orderkey NULLS FIRST
;
SELECT c_name, ABS(c_acctbal) + MOD(c_custkey, 7) AS score, WIDTH_BUCKET(c_acctbal, 0, 10000, 10) AS bucket, CARDINALITY(c_tags) AS tags FROM customer WHERE c_mktsegment IS NOT NULL
;
SELECT n_name FROM nation EXCEPT SELECT r_name FROM region INTERSECT SELECT s_name FROM supplier
;
SELECT EXTRACT(YEAR FROM o_orderdate) AS y, COUNT(DISTINCT o_custkey) AS buyers, CURRENT_USER AS who, LOCALTIMESTAMP AS stamp FROM orders GROUP BY EXTRACT(YEAR FROM o_orderdate) HAVING COUNT(*) > 10
;
SELECT CAST(p_size AS BIGINT), CAST(p_name AS CHARACTER VARYING(55 CHARACTERS)), CAST(p_retailprice AS DOUBLE PRECISION), CAST(p_flag AS BOOLEAN), CAST(p_when AS TIMESTAMP(3) WITH TIME ZONE) FROM part WHERE p_name LIKE 'x%' ESCAPE '!'
;
