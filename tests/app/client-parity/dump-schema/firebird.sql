create table item (id integer not null primary key, name varchar(40) not null, price numeric(10,2));
create table audit (id integer not null primary key, item_id integer, note varchar(80));
create sequence audit_seq;
create view dear as select id, name from item where price > 10;
comment on table item is 'Items; priced';
set term ^ ;
create procedure bump (by_amount numeric(10,2)) as
begin
  update item set price = price + :by_amount;
  insert into audit values (next value for audit_seq, 0, 'bumped; done');
end^
create function add_tax (p numeric(10,2)) returns numeric(10,2) as
begin
  return p * 1.2;
end^
create trigger item_log for item after insert as
begin
  insert into audit values (next value for audit_seq, new.id, 'added; ' || new.name);
end^
set term ; ^
insert into item values (1, 'it''s; /* one */', 9.5);
insert into item values (2, 'two', 20);
execute procedure bump(1);
commit;
