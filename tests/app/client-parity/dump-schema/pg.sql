create table item (id integer primary key, name text not null, price numeric(10,2));
create table audit (id serial primary key, item_id integer, note text);
comment on table item is 'Items; priced /* not a comment */';
comment on column item.name is 'The name -- with dashes';
create view dear as select id, name from item where price > 10;
create function add_tax(p numeric) returns numeric language sql immutable
begin atomic
  select case when p > 100 then p else p * 1.2 end;
end;
create function log_item() returns trigger language plpgsql as $$
begin
  insert into audit (item_id, note) values (new.id, 'added; ' || new.name);
  return new;
end
$$;
create trigger item_log after insert on item for each row execute function log_item();
create procedure bump(by_amount numeric) language sql
begin atomic
  update item set price = price + by_amount;
  insert into audit (item_id, note) values (0, 'bumped');
end;
create rule keep_note as on delete to audit do instead
  (insert into audit (item_id, note) values (old.item_id, 'kept'); update item set price = price where false);
insert into item values (1, 'it''s; /* one */', 9.5), (2, E'back\\slash', 20);
call bump(1);
insert into audit (item_id, note) values (7, 'two lines   
with blanks  '), (8, 'cr lf  
and crend');
