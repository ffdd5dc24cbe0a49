SELECT 'a
b' AS x FROM t
;

;
SELECT
  c FROM u
;
SELECT a FROM WHERE
