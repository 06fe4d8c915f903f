create table tb (id integer primary key, note text);
create function tbf() returns text language plpgsql as $$
begin   
  -- a comment with blanks after it   
  return 'x  
y';	
end
$$;
comment on table tb is 'first line   
second line	';
comment on function tbf() is 'one   
two';
insert into tb values (1, tbf());
insert into tb values (2, 'lonecr  ');
