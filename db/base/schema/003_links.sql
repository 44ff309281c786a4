-- Link to the member database (operator notices hidden by a member's users).
create extension if not exists dblink;

do $$
begin
    if not exists (select from pg_foreign_server where srvname = 'pomini_member') then
        create server pomini_member foreign data wrapper dblink_fdw options (dbname 'pomini_member');
    end if;
end
$$;
grant usage on foreign server pomini_member to pomini_members;
