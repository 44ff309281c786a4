-- The member database reaches these tables through postgres_fdw as the role
-- pomini_link: a login of its own (its password derived from the server
-- secret, set by pomini-tool db migrate), never a login of the servers nor of
-- a member. It may connect to this database and the face database only, and
-- change rows of the tables the member database shows; which member's and
-- which site's rows, the member database's views and rules decide.
do $$
begin
    if not exists (select from pg_roles where rolname = 'pomini_link') then
        create role pomini_link nologin;
    end if;
    -- At most one connection per member session and database; one left idle
    -- ends, and the member database opens it again when next needed.
    alter role pomini_link set statement_timeout = '60s';
    alter role pomini_link set idle_in_transaction_session_timeout = '60s';
    alter role pomini_link set idle_session_timeout = '120s';
    execute format('grant connect on database %I to pomini_link', current_database());
end
$$;

grant usage on schema public to pomini_link;
grant select, insert, update, delete on plrfin, plrfout, plrfchange, plfacesite, plfaceauth
    to pomini_link;

-- The rules of this step are kept up to date in definitions/:
--   pomini_link_rows.sql
