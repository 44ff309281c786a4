-- The member database keeps the directory's copies of the member password and
-- of the company's business number and name up to date through postgres_fdw,
-- logging in here as the role pomini_link (no server or member logs in as it;
-- its password is derived from the server secret by pomini-tool db migrate).
-- It reads and writes these copies only. Member sessions set the directory
-- password themselves only once, at sign-up.
do $$
begin
    if not exists (select from pg_roles where rolname = 'pomini_link') then
        create role pomini_link nologin;
    end if;
    execute format('grant connect on database %I to pomini_link', current_database());
end
$$;

grant usage on schema public to pomini_link;
grant select (member_mid, ecode, eno, ename, everified), update (eno, ename, everified)
    on enter to pomini_link;
grant select, insert, update on member_password to pomini_link;

-- The rules of this step are kept up to date in definitions/:
--   pomini_link_directory_rows.sql, pomini_directory_password_written.sql,
--   pomini_set_directory_password.sql, pomini_guard_enter.sql
