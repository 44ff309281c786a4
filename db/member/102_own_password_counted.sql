-- The member's own password check reads the hash a session may no longer
-- select: it runs as the owner and counts failures like the other checks.
create or replace function pomini_check_member_password(p_pw text) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
begin
    return pomini_count_check(coalesce((select pomini_password_matches(p_pw, mpw) from member
                                        where mid = pomini_mid()), false));
end
$$;
revoke all on function pomini_check_member_password(text) from public;
grant execute on function pomini_check_member_password(text) to pomini_members;
