-- The member database reaches minigface through postgres_fdw as the role
-- pomini_link (see term/schema/060_link_role.sql): it may connect here and
-- change the reference photos; which member's and which site's rows, the
-- member database's views and rules decide.
do $$
begin
    if not exists (select from pg_roles where rolname = 'pomini_link') then
        create role pomini_link nologin;
    end if;
    execute format('grant connect on database %I to pomini_link', current_database());
end
$$;

grant usage on schema public to pomini_link;
grant select, insert, update, delete on minigface to pomini_link;

-- The rules of this step are kept up to date in definitions/:
--   pomini_link_rows.sql
