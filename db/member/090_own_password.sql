-- The logged-in member's own member password, compared exactly with its hash
-- (the administrator's has pomini_check_admin_password).
create function pomini_check_member_password(p_pw text) returns boolean
    language sql stable
    set search_path = pg_catalog, public
as $$
    select coalesce((select pomini_password_matches(p_pw, mpw) from member
                     where mid = pomini_mid()), false)
$$;
revoke all on function pomini_check_member_password(text) from public;
grant execute on function pomini_check_member_password(text) to pomini_members;
