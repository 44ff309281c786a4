-- A removed member (no directory password) has no valid session either.
create or replace function pomini_session_valid(p_mid text, p_id text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select exists (select from pomini_session
                   where id = p_id and session_mid = p_mid and expires > now())
       and exists (select from member_password where dirmid = p_mid)
$$;

revoke all on function pomini_session_valid(text, text) from public;
grant execute on function pomini_session_valid(text, text) to pomini_server;
