-- The user login's check, for the server's own login (failures are counted by
-- the servers per member, person and address in the base database; a member
-- session cannot call it). 'ok', 'wrong', or 'off' for a program user whose
-- use is switched off (pnuse '1'), said only with the right password.
create or replace function pomini_check_person_password(p_mid text, p_user text, p_admin boolean,
                                                        p_pw text) returns text
    language plpgsql stable security definer
    set search_path = pg_catalog, public
as $$
declare
    v_hash text;
    v_use text;
begin
    if p_admin then
        select mmspw into v_hash from member where mid = p_mid and mmsid = p_user;
    else
        select pupw, pnuse into v_hash, v_use from puser
        where member_mid = p_mid and puid = p_user;
    end if;
    if not found or not coalesce(pomini_password_matches(p_pw, v_hash), false) then
        return 'wrong';
    end if;
    if coalesce(v_use, '') = '1' then
        return 'off';
    end if;
    return 'ok';
end
$$;

revoke all on function pomini_check_person_password(text, text, boolean, text) from public;
grant execute on function pomini_check_person_password(text, text, boolean, text) to pomini_server;
