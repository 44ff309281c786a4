-- Check of a program user's password of the logged-in member, counted like
-- the administrator's.
create or replace function pomini_check_user_password(p_puid text, p_pw text) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
begin
    return pomini_count_check('U:' || coalesce(p_puid, ''),
                              coalesce((select pomini_password_matches(p_pw, pupw) from puser
                                        where member_mid = pomini_mid() and puid = p_puid), false));
end
$$;

revoke all on function pomini_check_user_password(text, text) from public;
grant execute on function pomini_check_user_password(text, text) to pomini_members;
