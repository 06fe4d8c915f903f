create table sb (id integer not null primary key, v varchar(40));
insert into sb values (1, 'cafÃ© âœ“'); -- ÿé (Latin-1)
insert into sb values (2, 'naÃ¯ve');
