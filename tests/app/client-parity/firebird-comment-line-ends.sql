create table t (id integer, v varchar(5));
insert into t values (1 -- c+ 1, 'a')
;
insert into t values (3, 'c' -- c|| 'd')
;
insert into t values (5, 'e') -- c
;
