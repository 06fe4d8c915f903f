create table sl (id integer primary key, v text);
insert into sl values (1, 'xÿy cafÃ© âœ');
