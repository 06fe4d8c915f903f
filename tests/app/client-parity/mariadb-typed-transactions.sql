-- Transactions the script's own SQL begins end where its COMMIT or ROLLBACK says.
create table keep (id integer primary key, note varchar(40)) engine=InnoDB;
begin;
insert into keep values (1, 'committed');
commit;
begin work;
insert into keep values (2, 'rolled back');
rollback;
start transaction read write;
insert into keep values (3, 'committed');
savepoint s;
insert into keep values (4, 'undone by the savepoint');
rollback to savepoint s;
commit work;
begin;
insert into keep values (5, 'rolled back work');
rollback work;
