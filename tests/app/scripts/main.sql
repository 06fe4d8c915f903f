-- Run by the program itself ("-u -a -x") once per backend. The test puts two DEFINE lines
-- above this text: work (the run's folder) and tbl (a table holding the rows 1 and 2).
SET FEEDBACK ON;
SET ECHO ON;
SPOOL '&work/run.lst';
VARIABLE low INTEGER = 1;
insert into &tbl (id, name, amount) values (3, 'Chiara', 7.25);
select id as "Id", name as "Name", amount as "Amount" from &tbl where id > :low order by id;
EXPORT CSV '&work/rows.csv';
EXPORT TAB '&work/rows.txt';
EXPORT HTML '&work/rows.html' 'Rows above one';
EXPORT XML '&work/rows.xml' rows;
EXPORT EXCELFILE NONE '&work/rows.xlsx' Rows;
PRINT low;
WHENEVER SQLERROR CONTINUE;
select id from &tbl._missing;
insert into &tbl (id, name, amount) values (1, 'Twice', 0);
WHENEVER SQLERROR EXIT;
@ "&work/second.sql" &tbl Dmitri
select count(*) as "Rows" from &tbl;
SPOOL OFF;
