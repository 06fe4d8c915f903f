create table keep (id integer primary key, note text);
insert into keep values (1, 'a'), (2, 'b'), (3, 'c');
/* disabled until ticket 42 is closed:
   /* note: keep rows */
   delete from keep;
*/
select 1 /* x /* y */ ; delete from keep; */ as v;
insert into keep values (4, 'after /* the */ comments');
