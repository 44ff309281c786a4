-- The local stack: base and application server on this machine.
insert into serverinfo (appdomain, dbaddress, pldbaddress) values
    ('localhost', 'localhost', 'localhost'),
    ('127.0.0.1', '127.0.0.1', '127.0.0.1')
on conflict (appdomain) do nothing;
