create table keep (id integer primary key, note text);
create table log (id integer, note text);
insert into keep values (1, 'a'), (2, 'b'), (3, 'c');
create trigger t after insert on log
begin
  update keep set note = note || '!' where id = 1;
  delete from keep where id = 3;
end;
create trigger t2 after insert on log when new.id > 1 begin
  insert into keep select 10 + new.id, case when new.id > 5 then 'big' else 'small' end;
end;
insert into log values (1, 'x');
insert into log values (2, 'y');
