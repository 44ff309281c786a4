-- Checks of the logged-in member's own administrator password. They read the
-- hash a session may not select, so they run as the owner, and count failures
-- (pomini_count_check).
create or replace function pomini_check_admin_password(p_pw text) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
begin
    return pomini_count_check('A:' || coalesce((select mmsid from member where mid = pomini_mid()), ''),
                              coalesce((select pomini_password_matches(p_pw, mmspw) from member
                                        where mid = pomini_mid()), false));
end
$$;

create or replace function pomini_check_admin_password(p_mmsid text, p_pw text) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
begin
    return pomini_count_check('A:' || coalesce(p_mmsid, ''),
                              coalesce((select pomini_password_matches(p_pw, mmspw) from member
                                        where mid = pomini_mid() and mmsid = p_mmsid), false));
end
$$;

revoke all on function pomini_check_admin_password(text) from public;
revoke all on function pomini_check_admin_password(text, text) from public;
grant execute on function pomini_check_admin_password(text) to pomini_members;
grant execute on function pomini_check_admin_password(text, text) to pomini_members;
