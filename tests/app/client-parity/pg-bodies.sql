create table keep (id integer primary key, note text);
create table log (id integer, note text);
insert into keep values (1, 'a'), (2, 'b'), (3, 'c');
create procedure p() language sql
begin atomic
  insert into log values (1, 'p ran');
  delete from keep where id = 3;
end;
create function f(x int) returns text language sql
begin atomic
  select case when x > 1 then 'big' else 'small' end;
end;
create function g() returns int language plpgsql as $body$
begin
  insert into log values (2, 'g; ran');
  return 1;
end
$body$;
create rule r as on insert to log where new.id = 9
  do also (insert into keep values (90, 'r1'); insert into keep values (91, 'r2'));
call p();
insert into log values (3, f(5));
select g();
insert into log values (9, 'rule');
