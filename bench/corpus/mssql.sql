SELECT l_returnflag, l_linestatus, SUM(l_quantity) AS sum_qty, SUM(l_extendedprice * (1 - l_discount) * (1 + l_tax)) AS sum_charge, AVG(l_discount) AS avg_disc, COUNT(*) AS count_order
FROM dbo.lineitem WITH (NOLOCK)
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
INNER LOOP JOIN lineitem l ON l.l_orderkey = o.o_orderkey
LEFT OUTER JOIN nation n ON c.c_nationkey = n.n_nationkey
WHERE o.o_orderdate >= CONVERT(datetime, '1993-10-01', 120) AND l.l_returnflag = N'R'
GROUP BY c.c_custkey, c.c_name, n.n_name
HAVING SUM(l.l_extendedprice) > 1000
ORDER BY revenue DESC
OPTION (HASH GROUP, MAXDOP 4)
;
SELECT TOP (10) PERCENT WITH TIES u.id, u.[user name], u.email INTO #recent FROM shop.dbo.users AS u WHERE u.active = 1 AND u.created_at >= DATEADD(dd, -30, GETDATE()) ORDER BY u.created_at DESC
;
SELECT p.category_id, COUNT(DISTINCT p.id) AS n, total = SUM(p.price) FROM products p GROUP BY ALL p.category_id WITH ROLLUP
;
SELECT id, CASE WHEN price < 10 THEN 'cheap' WHEN price < 100 THEN 'fair' ELSE 'dear' END AS band, ISNULL(discount, 0) AS discount, name COLLATE Latin1_General_CI_AS AS name FROM products WHERE name LIKE 'x!_%' ESCAPE '!' OR sku NOT LIKE '[0-9]%'
;
SELECT o.id, o.total, (SELECT COUNT(*) FROM order_items i WHERE i.order_id = o.id) AS item_count FROM orders o WHERE o.status IN ('paid', 'shipped') AND o.customer_id NOT IN (SELECT id FROM customers WHERE banned = 1) AND o.total BETWEEN 10 AND 1000
;
WITH spent (customer_id, amount) AS (SELECT customer_id, SUM(total) FROM orders WHERE created_at >= '2024-01-01' GROUP BY customer_id)
SELECT customer_id, amount, ROW_NUMBER() OVER (ORDER BY amount DESC) AS rn, SUM(amount) OVER (PARTITION BY customer_id ORDER BY amount ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS running FROM spent ORDER BY amount DESC OFFSET 20 ROWS FETCH NEXT 10 ROWS ONLY
;
SELECT a.name, k.[RANK] FROM docs a INNER JOIN CONTAINSTABLE(docs, body, N'"sql" NEAR server', 50) AS k ON a.id = k.[KEY] WHERE CONTAINS(a.title, 'report') OR FREETEXT(*, 'quarterly results')
;
SELECT name FROM sys.objects WHERE type = 'U' UNION ALL SELECT name FROM sys.views EXCEPT SELECT name FROM sys.synonyms INTERSECT SELECT name FROM sys.all_objects
;
SELECT d.name, CAST(d.create_date AS date) AS created, CAST(x.size * 8 / 1024.0 AS decimal(18, 2)) AS size_mb, @@SERVERNAME AS srv FROM sys.databases d CROSS JOIN (SELECT SUM(size) AS size FROM sys.master_files) x FOR XML PATH('db'), ROOT('dbs'), ELEMENTS XSINIL
;
SELECT e.emp_id, e.manager_id, m.name AS manager FROM hr.employees e LEFT JOIN hr.employees m ON m.emp_id = e.manager_id WHERE e.salary > ANY (SELECT salary FROM hr.employees WHERE dept = 'IT') AND e.hired IS NOT NULL COMPUTE COUNT(e.emp_id), AVG(e.salary) BY e.manager_id
;
SELECT t.id, t.geom.STArea() AS area, geography::Point(47.6, -122.3, 4326).STDistance(t.location) AS dist, TRY_PARSE(t.amount AS money USING 'en-US') AS amount FROM spatial.places t WITH (INDEX(ix_places_geom), READPAST) WHERE t.kind = @kind AND t.updated > {ts '2020-01-01 00:00:00'}
;
SELECT * FROM OPENQUERY(remote_srv, 'select id, name from t') q INNER MERGE JOIN local.dbo.t l ON l.id = q.id OPTION (OPTIMIZE FOR (@kind = 5, @id UNKNOWN), RECOMPILE, PARAMETERIZATION FORCED)
