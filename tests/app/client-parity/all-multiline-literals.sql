create table ml (id integer not null primary key, v varchar(200));   
insert into ml values (1, 'a   
b');
insert into ml values (2, 'tab	
  both ends  
');  
insert into ml values (5, 'g h ');
insert into ml values (6,   
  'last   ');
