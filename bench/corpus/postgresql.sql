SELECT l_returnflag, l_linestatus, sum(l_quantity) AS sum_qty, sum(l_extendedprice * (1 - l_discount)) AS sum_disc_price, avg(l_discount) AS avg_disc, count(*) AS count_order
FROM lineitem
WHERE l_shipdate <= DATE '1998-12-01' - INTERVAL '90 days'
GROUP BY l_returnflag, l_linestatus
ORDER BY l_returnflag, l_linestatus
;
SELECT c.c_custkey, c.c_name, sum(l.l_extendedprice * (1 - l.l_discount)) AS revenue, n.n_name
FROM customer c
INNER JOIN orders o ON c.c_custkey = o.o_custkey
INNER JOIN lineitem l ON l.l_orderkey = o.o_orderkey
LEFT OUTER JOIN nation n ON c.c_nationkey = n.n_nationkey
WHERE o.o_orderdate >= DATE '1993-10-01' AND o.o_orderdate < DATE '1993-10-01' + INTERVAL '3' MONTH AND l.l_returnflag = 'R'
GROUP BY c.c_custkey, c.c_name, n.n_name
HAVING sum(l.l_extendedprice) > 1000
ORDER BY revenue DESC NULLS LAST
LIMIT 20 OFFSET 40
;
WITH RECURSIVE tree(id, parent_id, depth) AS (SELECT id, parent_id, 0 FROM nodes WHERE parent_id IS NULL UNION ALL SELECT n.id, n.parent_id, t.depth + 1 FROM nodes n JOIN tree t ON n.parent_id = t.id) SELECT * FROM tree ORDER BY depth, id
;
SELECT "User"."Id", "User"."E-mail", u.created_at::date AS created_day, u.tags[1] AS first_tag, u.tags[2:3] AS more_tags FROM public."User" AS u WHERE u.email ~* '@example\.com$' AND u.name ILIKE 'a%' AND NOT u.blocked
;
SELECT id, CASE WHEN price < 10 THEN 'cheap' WHEN price < 100 THEN 'fair' ELSE 'dear' END AS band, coalesce(discount, 0) AS discount, concat_ws('-', a, b, c) AS code FROM products WHERE name SIMILAR TO 'x%' OR sku NOT LIKE 'a!_%' ESCAPE '!'
;
SELECT department, employee, salary, rank() OVER (PARTITION BY department ORDER BY salary DESC) AS r, sum(salary) OVER w AS running FROM staff WINDOW w AS (PARTITION BY department ORDER BY hired ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)
;
SELECT o.id, o.total, (SELECT count(*) FROM order_items i WHERE i.order_id = o.id) AS item_count FROM orders o WHERE o.status IN ('paid', 'shipped') AND o.customer_id NOT IN (SELECT id FROM customers WHERE banned) AND o.total BETWEEN 10 AND 1000
;
SELECT customer_id, string_agg(DISTINCT product, ', ' ORDER BY product) AS products, array_agg(id) AS ids FROM orders WHERE created_at >= now() - INTERVAL '30 days' GROUP BY customer_id HAVING count(*) > 2
;
SELECT extract(year FROM created_at) AS y, extract(epoch FROM updated_at - created_at) AS secs, date_trunc('month', created_at) AS m, to_char(created_at AT TIME ZONE 'UTC', 'YYYY-MM-DD') AS d FROM events
;
SELECT $1::int AS a, $2 AS b, E'it\'s' AS c, $$dollar 'quoted'$$ AS d, U&'d\0061t' AS e, B'1010' AS f, 'line one'
'line two' AS g
;
SELECT a.id FROM a CROSS JOIN b, c LEFT JOIN d ON c.id = d.cid FULL OUTER JOIN e ON e.id = c.eid WHERE a.x = ANY (ARRAY[1, 2, 3]) AND b.y > ALL (SELECT y FROM f) AND EXISTS (SELECT 1 FROM g WHERE g.a = a.id)
;
SELECT id FROM t1 UNION SELECT id FROM t2 EXCEPT SELECT id FROM t3 INTERSECT SELECT id FROM t4 ORDER BY 1 LIMIT 5
;
SELECT * INTO TEMP TABLE recent_orders FROM orders WHERE created_at > CURRENT_DATE - 7
;
SELECT x.a, x.b FROM (SELECT a, b FROM t WHERE c IS NOT NULL ORDER BY a LIMIT 10) x JOIN generate_series(1, 10) g ON g = x.a
;
SELECT cast(price AS numeric(10, 2)) AS p, price::double precision AS dp, CAST(name AS character varying(20)) AS n, substring(name FROM 1 FOR 3) AS s, char_length(name) AS l FROM products
;
SELECT id, data->>'name' AS name, data #> '{a,b}' AS json_path, tags @> ARRAY['x'] AS has_x, (a, b) OVERLAPS (c, d) AS o, ROW(1, 2) AS r FROM docs WHERE NOT data ?| ARRAY['x', 'y']
;
SELECT CURRENT_TIMESTAMP(3) AS ts, CURRENT_USER AS u, SESSION_USER AS su, LOCALTIMESTAMP AS lt, TIMESTAMP WITH TIME ZONE '2020-01-01 10:00' AS tz, INTERVAL '1' DAY TO SECOND(3) AS i, left(name, 2) AS l2 FROM t
;
SELECT a OPERATOR(pg_catalog.+) b AS s, @ c AS abs_c, d IS NOT NULL AS x FROM t
;
