create table item (id integer primary key, name text not null, price real);
create table audit (id integer primary key autoincrement, item_id integer, note text);
-- a comment the dump leaves out
create view dear as select id, name from item where price > 10;
create trigger item_log after insert on item
begin
  insert into audit (item_id, note) values (new.id, 'added; ' || new.name);
  update audit set note = note || ' /* ok */' where item_id = new.id;
end;
insert into item values (1, 'it''s; /* one */', 9.5), (2, 'two', 20);
insert into audit (item_id, note) values (7, 'two lines   
with blanks  ');
