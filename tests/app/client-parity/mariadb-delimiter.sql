create table keep (id int primary key, note varchar(40));
create table log (id int, note varchar(40));
insert into keep values (1, 'a'), (2, 'b'), (3, 'c');
DELIMITER //
create procedure p() begin insert into log values (1, 'p; ran'); delete from keep where id = 3; end //
create trigger t after insert on log for each row begin insert into keep values (new.id + 10, 'trig'); end //
DELIMITER ;
call p();
