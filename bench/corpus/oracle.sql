SELECT empno, ename, sal FROM emp WHERE deptno = 10 ORDER BY sal DESC NULLS LAST
;
SELECT e.ename, d.dname FROM emp e, dept d WHERE e.deptno = d.deptno(+) AND e.sal > 1000
;
SELECT e.ename, d.dname FROM emp e LEFT OUTER JOIN dept d ON e.deptno = d.deptno RIGHT JOIN loc l ON l.id = d.loc_id
;
SELECT deptno, COUNT(*) cnt, AVG(sal) AS avg_sal, MAX(hiredate) FROM emp GROUP BY deptno HAVING COUNT(*) > 2 ORDER BY 2 DESC
;
SELECT LEVEL, LPAD(' ', 2 * LEVEL - 1) || ename tree, SYS_CONNECT_BY_PATH(ename, '/') path FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr ORDER SIBLINGS BY ename
;
SELECT empno, CONNECT_BY_ROOT ename boss FROM emp CONNECT BY NOCYCLE PRIOR empno = mgr START WITH mgr IS NULL
;
WITH dept_costs AS (SELECT dname, SUM(sal) dept_total FROM emp e, dept d WHERE e.deptno = d.deptno GROUP BY dname), avg_cost AS (SELECT SUM(dept_total) / COUNT(*) avg FROM dept_costs) SELECT * FROM dept_costs WHERE dept_total > (SELECT avg FROM avg_cost) ORDER BY dname
;
SELECT ename, sal, RANK() OVER (PARTITION BY deptno ORDER BY sal DESC) rnk, SUM(sal) OVER (ORDER BY hiredate ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) running FROM emp
;
SELECT deptno, MIN(sal) KEEP (DENSE_RANK FIRST ORDER BY commission_pct) worst, MAX(sal) KEEP (DENSE_RANK LAST ORDER BY commission_pct) best FROM emp GROUP BY deptno
;
SELECT deptno, LISTAGG(ename, ', ') WITHIN GROUP (ORDER BY ename) names FROM emp GROUP BY deptno
;
SELECT ename, CASE WHEN sal > 3000 THEN 'high' WHEN sal > 1000 THEN 'mid' ELSE 'low' END band, CASE deptno WHEN 10 THEN 'A' ELSE 'B' END FROM emp
;
SELECT DECODE(job, 'CLERK', 1, 'MANAGER', 2, 0), NVL(comm, 0), NVL2(comm, 1, 0), TO_CHAR(hiredate, 'YYYY-MM-DD'), TRUNC(SYSDATE) - hiredate FROM emp
;
SELECT * FROM emp WHERE ename LIKE 'S%' ESCAPE '\' AND job NOT IN ('CLERK', 'SALESMAN') AND sal BETWEEN 1000 AND 3000 AND comm IS NOT NULL
;
SELECT * FROM emp WHERE sal > ALL (SELECT sal FROM emp WHERE deptno = 30) OR sal = ANY (800, 950) OR EXISTS (SELECT 1 FROM dual)
;
SELECT ename FROM emp WHERE deptno = 10 UNION ALL SELECT ename FROM emp WHERE deptno = 20 MINUS SELECT ename FROM bonus INTERSECT SELECT ename FROM emp
;
SELECT * FROM (SELECT empno, ename FROM emp ORDER BY sal DESC) WHERE ROWNUM <= 5
;
SELECT empno, ename FROM emp WHERE empno = :empno AND ename = ? AND job = &job FOR UPDATE OF sal NOWAIT
;
SELECT * FROM emp FOR UPDATE WAIT 5
;
SELECT * FROM sales PARTITION (sales_q1) SAMPLE BLOCK (10) SEED (3) s WHERE s.amount > 0
;
SELECT * FROM ONLY (person_v) p, TABLE(get_rows(10, 'x')) r
;
SELECT * FROM (SELECT * FROM emp WHERE deptno = 10 WITH CHECK OPTION) q
;
SELECT CAST(sal AS NUMBER(10, 2)), CAST(ename AS VARCHAR2(20 CHAR)), CAST(hiredate AS TIMESTAMP(6) WITH LOCAL TIME ZONE) FROM emp
;
SELECT EXTRACT(YEAR FROM hiredate), EXTRACT(TIMEZONE_HOUR FROM SYSTIMESTAMP), SUBSTRING(ename FROM 2 FOR 3), TRANSLATE(ename USING NCHAR_CS) FROM emp
;
SELECT DATE '2020-01-01', TIMESTAMP '2020-01-01 10:00:00', INTERVAL '1-2' YEAR TO MONTH, INTERVAL '10' DAY(3), N'text', 0x1F, {d '2020-01-01'} FROM dual
;
SELECT (hiredate - SYSDATE) DAY TO SECOND, ROWID, ROWNUM, UID, USER FROM emp
;
SELECT XMLAGG(XMLELEMENT(e, ename) ORDER BY ename), CURSOR(SELECT dname FROM dept) FROM emp
;
SELECT s.owner, s.table_name FROM all_tables@remote_db s WHERE s.owner = USER
;
SELECT pkg.fn(1), schema1.pkg.fn(x => 1, y => 2), f(a).g(b) FROM dual
;
SELECT COUNT(DISTINCT deptno), COUNT(ALL deptno), UPPER(DISTINCT ename) FROM emp
;
SELECT * FROM emp WHERE regexp_like(ename, '^A', 'i') AND (deptno, job) IN ((10, 'CLERK'), (20, 'MANAGER'))
;
SELECT country, year, s FROM sales_view MODEL RETURN UPDATED ROWS PARTITION BY (country) DIMENSION BY (year) MEASURES (sale s) RULES UPSERT (s[2001] = 100, s[2002] = 200)
;
SELECT * FROM t MODEL REFERENCE r ON (SELECT k, v FROM lookup) DIMENSION BY (k) MEASURES (v) MAIN m DIMENSION BY (d) MEASURES (m) IGNORE NAV RULES SEQUENTIAL ORDER ITERATE (3) (m[1] = 0)
;
WITH r (id, parent) AS (SELECT id, parent FROM tree WHERE parent IS NULL UNION ALL SELECT t.id, t.parent FROM tree t, r WHERE t.parent = r.id) SEARCH DEPTH FIRST BY id SET ord CYCLE id SET is_cycle TO 'Y' DEFAULT 'N' SELECT * FROM r ORDER BY ord
;
SELECT - - 1, -(-2), +3, a - -b FROM dual
;
SELECT * FROM a CROSS JOIN b, c INNER JOIN d ON c.x = d.x JOIN e JOIN f ON f.y = e.y ON e.z = d.z
;
SELECT "Mixed Case", "a""b" FROM "My Table" t
;
SELECT a FROM t WHERE a IS OF (ONLY t1, t2) AND b IS NOT OF TYPE (t3) AND c IS NAN AND d IS NOT EMPTY
;
SELECT * FROM emp WITH READ ONLY
;
SELECT year, model FROM t
;
SELECT ALL empno FROM emp; 
;
SELECT UNIQUE deptno FROM emp
/
