-- Member password check for the server's own login, before a member session exists.
create or replace function pomini_check_member_password(p_mid text, p_pw text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
as $$ select coalesce((select pomini_password_matches(p_pw, mpw) from member where mid = p_mid), false) $$;

-- The logged-in member's own member password, compared exactly with its hash
-- (the administrator's has pomini_check_admin_password). It reads the hash a
-- session may not select, so it runs as the owner, and counts failures like
-- the other checks.
create or replace function pomini_check_member_password(p_pw text) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
begin
    return pomini_count_check('M', coalesce((select pomini_password_matches(p_pw, mpw) from member
                                        where mid = pomini_mid()), false));
end
$$;

revoke all on function pomini_check_member_password(text, text) from public;
grant execute on function pomini_check_member_password(text, text) to pomini_server;
revoke all on function pomini_check_member_password(text) from public;
grant execute on function pomini_check_member_password(text) to pomini_members;
