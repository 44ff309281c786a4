-- A new session row (the login of a server); expired rows are cleared on the way.
-- Only the servers' login calls the session and login-failure functions.
create or replace function pomini_session_open(p_mid text, p_id text, p_expires timestamptz)
    returns void
    language sql volatile security definer
    set search_path = pg_catalog, public
as $$
    delete from pomini_session where expires < now() - interval '1 minute';
    insert into pomini_session (id, session_mid, expires) values (p_id, p_mid, p_expires)
    on conflict (id) do nothing;
$$;

revoke all on function pomini_session_open(text, text, timestamptz) from public;
grant execute on function pomini_session_open(text, text, timestamptz) to pomini_server;
