-- The directory's copies of the member password and of the company's business
-- number and name, reached through postgres_fdw as the role pomini_link (the
-- owner's user mapping, set by pomini-tool db migrate with the password
-- derived from the server secret, like the host and port). Only the owner's
-- rules use these tables; no member session reaches them.
create extension if not exists postgres_fdw;

do $$
begin
    if not exists (select from pg_foreign_server where srvname = 'link_base') then
        create server link_base foreign data wrapper postgres_fdw
            options (dbname 'pomini_base');
    end if;
end
$$;
revoke all on foreign server link_base from public;

create schema if not exists pomini_link;
revoke all on schema pomini_link from public;

create foreign table pomini_link.base_enter (
    member_mid varchar(10) not null,
    ecode varchar(2) not null,
    eno varchar(12),
    ename varchar(40),
    everified timestamp
) server link_base options (schema_name 'public', table_name 'enter');

create foreign table pomini_link.base_member_password (
    dirmid varchar(10) not null,
    mpw varchar(72) not null
) server link_base options (schema_name 'public', table_name 'member_password');

-- The rules of this step are kept up to date in definitions/:
--   pomini_sync_member_directory.sql, pomini_sync_enter_directory.sql
