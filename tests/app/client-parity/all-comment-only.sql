-- Statements the user commented out, each followed by its own delimiter: nothing runs for
-- them and the run goes on.
create table keep (id integer not null primary key, note varchar(40));
insert into keep values (1, 'one');
/* insert into keep values (2, 'two'); */;
-- insert into keep values (3, 'three');
;
insert into keep values (4, 'four; /* not a comment */');
/* a note
   over two lines */ ;
insert into keep values (5, 'five -- kept');
