-- Logout: the one session ends.
create or replace function pomini_session_close(p_id text) returns void
    language sql volatile security definer
    set search_path = pg_catalog, public
as $$ delete from pomini_session where id = p_id $$;

revoke all on function pomini_session_close(text) from public;
grant execute on function pomini_session_close(text) to pomini_server;
