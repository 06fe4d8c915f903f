create table tb (id integer not null primary key, note varchar(80));
commit;
set term ^ ;
create procedure tbp as   
begin   
  insert into tb values (1, 'a   
b');	
end^
set term ; ^
commit;
execute procedure tbp;
comment on table tb is 'c   
d  ';
commit;
