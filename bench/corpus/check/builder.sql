SELECT x.a FROM (SELECT a FROM (SELECT a FROM t) z) x
;
UPDATE t SET a = 1
;
select a from t union all select b from u order by 1
