create table t (id integer, v text);
insert into t values (1, 'a') -- c; oops
, (2, 'b');
insert into t values (3, 'c') -- c, (4, 'd')
;
insert into t values (5, 'e') -- c
, (6, 'f');
