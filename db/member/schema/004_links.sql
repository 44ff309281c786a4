-- Links to the other databases, named by the client's SQL. Host and port are set
-- by pomini-tool db migrate; each member role gets a user mapping at sign-up.
create extension if not exists dblink;

do $$
declare
    s text;
begin
    foreach s in array array['pomini_base', 'pomini_term', 'pomini_face'] loop
        if not exists (select from pg_foreign_server where srvname = s) then
            execute format('create server %I foreign data wrapper dblink_fdw options (dbname %L)', s, s);
        end if;
        execute format('grant usage on foreign server %I to pomini_members', s);
    end loop;
end
$$;
