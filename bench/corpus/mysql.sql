SELECT l_returnflag, l_linestatus, SUM(l_quantity) AS sum_qty, SUM(l_extendedprice) AS sum_base_price, SUM(l_extendedprice * (1 - l_discount)) AS sum_disc_price, SUM(l_extendedprice * (1 - l_discount) * (1 + l_tax)) AS sum_charge, AVG(l_quantity) AS avg_qty, AVG(l_extendedprice) AS avg_price, AVG(l_discount) AS avg_disc, COUNT(*) AS count_order
FROM lineitem
WHERE l_shipdate <= DATE_SUB('1998-12-01', INTERVAL 90 DAY)
GROUP BY l_returnflag, l_linestatus
ORDER BY l_returnflag, l_linestatus
;
SELECT s_acctbal, s_name, n_name, p_partkey, p_mfgr, s_address, s_phone, s_comment FROM part, supplier, partsupp, nation, region WHERE p_partkey = ps_partkey AND s_suppkey = ps_suppkey AND p_size = 15 AND p_type LIKE '%BRASS' AND s_nationkey = n_nationkey AND n_regionkey = r_regionkey AND r_name = 'EUROPE' AND ps_supplycost = (SELECT MIN(ps_supplycost) FROM partsupp, supplier, nation, region WHERE p_partkey = ps_partkey AND s_suppkey = ps_suppkey AND s_nationkey = n_nationkey AND n_regionkey = r_regionkey AND r_name = 'EUROPE') ORDER BY s_acctbal DESC, n_name, s_name, p_partkey LIMIT 100
;
SELECT o.o_orderpriority, COUNT(*) AS order_count FROM orders o WHERE o.o_orderdate >= '1993-07-01' AND o.o_orderdate < DATE_ADD('1993-07-01', INTERVAL 3 MONTH) AND EXISTS (SELECT * FROM lineitem l WHERE l.l_orderkey = o.o_orderkey AND l.l_commitdate < l.l_receiptdate) GROUP BY o.o_orderpriority ORDER BY o.o_orderpriority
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
LIMIT 20
;
SELECT SQL_CALC_FOUND_ROWS `u`.`id`, `u`.`user_name`, `u`.`email` FROM `shop`.`users` AS `u` WHERE `u`.`active` = 1 AND `u`.`created_at` >= NOW() - INTERVAL 30 DAY ORDER BY `u`.`created_at` DESC LIMIT 20, 10
;
SELECT DISTINCT p.category_id, GROUP_CONCAT(DISTINCT p.name ORDER BY p.name SEPARATOR ', ') AS names, COUNT(DISTINCT p.id) AS n FROM products p GROUP BY p.category_id WITH ROLLUP
;
SELECT id, CASE WHEN price < 10 THEN 'cheap' WHEN price < 100 THEN 'fair' ELSE 'dear' END AS band, IFNULL(discount, 0) AS discount, CONCAT_WS('-', a, b, c) AS code FROM products WHERE name LIKE 'x!_%' ESCAPE '!' OR name REGEXP '^[a-z]+$' OR sku NOT RLIKE '[0-9]{4}'
;
SELECT o.id, o.total, (SELECT COUNT(*) FROM order_items i WHERE i.order_id = o.id) AS item_count FROM orders o WHERE o.status IN ('paid', 'shipped') AND o.customer_id NOT IN (SELECT id FROM customers WHERE banned = 1) AND o.total BETWEEN 10 AND 1000 FOR UPDATE
;
SELECT customer_id, SUM(total) AS spent FROM orders WHERE created_at >= '2024-01-01' GROUP BY customer_id HAVING spent > 500 ORDER BY spent DESC LIMIT 10 OFFSET 20
;
SELECT a.id, b.name FROM t1 a LEFT JOIN t2 b ON a.b_id = b.id RIGHT JOIN t3 c ON c.a_id = a.id, t4 d WHERE d.x = a.x LOCK IN SHARE MODE
;
SELECT CAST(amount AS DECIMAL(12, 2)) AS amount, CONVERT(name USING utf8) AS name, CONVERT(code, CHAR(10)) AS code, CAST(flag AS UNSIGNED) AS flag, CAST(created AS DATE) AS day FROM payments WHERE amount <> 0 AND NOT deleted
;
SELECT EXTRACT(YEAR FROM created_at) AS y, EXTRACT(MONTH FROM created_at) AS m, COUNT(*) AS c, SUM(amount) AS s FROM invoices GROUP BY EXTRACT(YEAR FROM created_at), EXTRACT(MONTH FROM created_at) ORDER BY y DESC, m DESC
;
SELECT TRIM(BOTH ' ' FROM name) AS name, TRIM(LEADING '0' FROM code) AS code, LEFT(phone, 3) AS area, RIGHT(phone, 4) AS tail, SUBSTRING(email, LOCATE('@', email) + 1) AS domain FROM contacts WHERE email IS NOT NULL AND (phone <=> NULL) = FALSE
;
SELECT id FROM t1 WHERE x > ALL (SELECT x FROM t2) AND y = ANY (SELECT y FROM t3) AND z < SOME (SELECT z FROM t4)
UNION ALL
SELECT id FROM t5 WHERE flags & 4 = 4 AND (mask | 1) >> 1 <> 0 AND bits ^ 3 != 0
UNION
SELECT id FROM t6 ORDER BY 1
;
SELECT @row := @row + 1 AS rn, t.* FROM tbl t, (SELECT @row := 0) r ORDER BY t.score DESC
;
SELECT HIGH_PRIORITY STRAIGHT_JOIN SQL_SMALL_RESULT SQL_NO_CACHE a.x, b.y FROM a, b WHERE a.id = b.a_id
;
SELECT * FROM (SELECT user_id, MAX(score) AS best FROM scores GROUP BY user_id) AS best_scores INNER JOIN users ON users.id = best_scores.user_id WHERE best_scores.best >= 90 ORDER BY best_scores.best DESC LIMIT 5
;
SELECT name, _utf8mb4'abc' COLLATE utf8mb4_bin AS tag, 0x1F AS hex, 1.5e3 AS f, -x AS neg, ~flags AS inv, BINARY name = 'A' AS exact FROM items
;
SELECT COUNT(*) FROM logs WHERE level IN ('ERROR', 'FATAL') AND ts BETWEEN '2024-01-01 00:00:00' AND '2024-12-31 23:59:59' AND message NOT LIKE '%heartbeat%' AND host IS NOT NULL
;
SELECT d.name AS department, e.name AS employee, e.salary FROM departments d JOIN employees e ON e.department_id = d.id WHERE e.salary = (SELECT MAX(e2.salary) FROM employees e2 WHERE e2.department_id = d.id) ORDER BY d.name
;
SELECT `order`.`id`, `order`.`key` FROM `order` WHERE `order`.`group` = 'a``b' AND `order`.`desc` IS NULL
;
SELECT a, b, COUNT(*) FROM t GROUP BY a, b HAVING COUNT(*) > 1 AND MIN(c) < 5 OR MAX(c) > 10 ORDER BY a ASC, b DESC
;
SELECT x.id, IF(x.qty > 0, 'in stock', 'sold out') AS state, COALESCE(x.note, y.note, '') AS note, GREATEST(x.a, y.a) AS g FROM x LEFT JOIN y ON y.id = x.id AND y.kind = 2 WHERE x.id % 2 = 0 AND x.id DIV 3 > 1 AND x.id MOD 5 <> 0
;
SELECT STD(score), STDDEV_POP(score), VARIANCE(score), BIT_OR(flags), BIT_AND(flags), AVG(DISTINCT score) FROM results WHERE exam_id = ? AND student_id = :student
;
SELECT * FROM events WHERE starts_at > CURRENT_TIMESTAMP AND starts_at < CURRENT_DATE + INTERVAL 7 DAY AND kind <> 'private' ORDER BY starts_at LIMIT 50
;
SELECT t1.a, t2.b, t3.c FROM t1 JOIN t2 ON t1.id = t2.id JOIN t3 ON t2.id = t3.id JOIN t4 ON t3.id = t4.id WHERE t4.d = 'x' AND t1.e IN (1, 2, 3, 4, 5, 6, 7, 8, 9, 10)
;
SELECT id INTO OUTFILE '/tmp/ids.csv' FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '"' LINES TERMINATED BY '\n' FROM t
;
SELECT NOT EXISTS (SELECT 1 FROM t WHERE t.a = 1) AS none, (a = b) = c AS cmp, a IS NULL OR b IS NULL AS any_null FROM dual_table
