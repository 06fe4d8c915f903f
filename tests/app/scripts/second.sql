-- Started by main.sql with two arguments: the table and a name.
insert into &1 (id, name, amount) values (4, '&2', 1);
select name as "Name" from &1 where id = 4;
