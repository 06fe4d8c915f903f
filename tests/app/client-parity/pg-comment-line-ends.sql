create table t (id integer, v text);
insert into t values (1, 'a') -- c, (2, 'b');
insert into t values (3 -- c+ 1, 'c');
insert into t values (5, 'e') -- c
, (6, 'f');
insert into t values (7, 'g') /* c; */, (8, 'h');
