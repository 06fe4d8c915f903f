-- Transactions the script's own SQL begins end where its COMMIT or ROLLBACK says.
create table keep (id integer primary key, note text);
begin;
insert into keep values (1, 'committed');
commit;
begin work;
insert into keep values (2, 'rolled back');
rollback;
begin isolation level serializable;
insert into keep values (3, 'ended');
savepoint s;
insert into keep values (4, 'undone by the savepoint');
rollback to savepoint s;
end;
begin;
insert into keep values (5, 'committed work');
commit work;
