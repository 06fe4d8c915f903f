create table tb (id int primary key, note varchar(80)) comment 'table comment   ';
delimiter //
create procedure tbp()   
comment 'procedure comment   '
begin   
  insert into tb values (1, 'a   
b');	
end //
create function tbf() returns varchar(20) deterministic
  return 'x  
y' //
delimiter ;
call tbp();
insert into tb values (2, tbf());
insert into tb values (3, 'lonecr  ');
