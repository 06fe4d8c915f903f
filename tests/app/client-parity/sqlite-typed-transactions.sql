-- Transactions the script's own SQL begins end where its COMMIT or ROLLBACK says.
create table keep (id integer primary key, note text);
begin transaction;
insert into keep values (1, 'committed');
commit;
begin immediate;
insert into keep values (2, 'rolled back');
rollback;
begin deferred transaction;
insert into keep values (3, 'ended');
end transaction;
savepoint outer_step;
insert into keep values (4, 'released');
rollback to outer_step;
insert into keep values (5, 'after the partial rollback');
release outer_step;
begin exclusive;
insert into keep values (6, 'committed');
commit transaction;
