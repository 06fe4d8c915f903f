create table keep (id integer not null primary key, note varchar(40));
create table log (id integer, note varchar(40));
commit;
insert into keep values (1, 'a');
insert into keep values (2, 'b');
set term ^ ;
create procedure p as begin insert into log values (1, 'p; ran'); delete from keep where id = 2; end^
create trigger t for log after insert as begin insert into keep values (new.id + 10, 'trig'); end^
set term ; ^
commit;
execute procedure p;
/* execute procedure p; */;
commit;
