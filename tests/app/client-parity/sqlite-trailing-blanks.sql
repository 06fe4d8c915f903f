create table tb (id integer primary key, note text);
create trigger tbt after insert on tb   
begin   
  update tb set note = note || '  
!' where id = new.id;   
end;
insert into tb values (1, 'a   
b');
insert into tb values (2, 'lonecr  ');
