create table t (id integer, v text /* why? it's */, w text default 'x' /* "q"? */);
create view v1 as select 1 as a /* what? it's; */;
create view v2 as select 'a' as b /* "x" 'y' ? */;
create trigger tr after insert on t begin update t set v = 'y' where id = new.id; /* ok? */ end;
insert into t (id) values (1);
