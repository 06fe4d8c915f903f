/*!40101 SET @saved_mode = @@sql_mode */;
/*M!100100 SET @m = 'maria' */;
create table keep (id int primary key, note varchar(40));
/*!50001 insert into keep values (1, 'versioned') */;
insert into keep values (2, @m);
insert into keep values (3, 'kept') /*!40000 , (4, 'inside') */;
