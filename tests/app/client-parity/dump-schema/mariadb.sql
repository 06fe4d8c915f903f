create table item (id int primary key, name varchar(40) not null, price decimal(10,2)) comment 'Items; priced';
create table audit (id int auto_increment primary key, item_id int, note varchar(80) comment 'what -- happened');
create view dear as select id, name from item where price > 10;
delimiter //
create function add_tax(p decimal(10,2)) returns decimal(10,2) deterministic
begin
  declare r decimal(10,2);
  set r = p * 1.2;
  return r;
end //
create procedure bump(by_amount decimal(10,2))
begin
  update item set price = price + by_amount;
  insert into audit (item_id, note) values (0, 'bumped; done');
end //
create trigger item_log after insert on item for each row
begin
  insert into audit (item_id, note) values (new.id, concat('added; ', new.name));
end //
delimiter ;
insert into item values (1, 'it''s; /* one */', 9.5), (2, 'back\\slash', 20);
call bump(1);
-- Raw bytes in a default dump (no --hex-blob), beside UTF-8 text.
create table raw (id int primary key, b blob, bn binary(4), bt bit(64), t varchar(20));
insert into raw values (1, x'00FF27805C0A0D1A', x'C3BF0000', b'1000000000000000000000000000000000000000000000000000000000000001', 'café ✓'),
  (2, x'E28093FFC3', x'FFFEFDFC', b'11111111', 'naïve   ');
