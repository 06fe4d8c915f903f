create table t (id integer, v varchar(5));
insert into t values (1, 'a') -- c; oops
, (2, 'b');
insert into t values (3, 'c') # c; oops
, (4, 'd');
insert into t values (5, 'e') -- c, (6, 'f')
;
insert into t values (7, 'g') -- c
, (8, 'h');
