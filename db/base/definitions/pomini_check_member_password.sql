-- Member password check for the server's own login, before a member session exists.
create or replace function pomini_check_member_password(p_mid text, p_pw text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select coalesce((select pomini_password_matches(p_pw, mpw) from member_password
                     where dirmid = p_mid), false)
$$;

revoke all on function pomini_check_member_password(text, text) from public;
grant execute on function pomini_check_member_password(text, text) to pomini_server;
