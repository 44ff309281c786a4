-- The sign-in marks of the persons of a member: the administrator's key
-- (member.mauthkey), a program user's key and state (puser.puauthkey, pustate)
-- and the user's latest session (pusermulti). Sessions never write them
-- directly (pomini_guard_session_keys refuses it); they change here only, for
-- the session's own person, or, to release a mark left on a computer, for the
-- person whose current key the caller names.

-- pomini_set_session_key(key): the session's person signs in with the key.
-- A program user: puser.puauthkey = key, pustate '0'. The administrator:
-- member.mauthkey = key.
-- A session without a person (the member before the user login) is refused.
create or replace function pomini_set_session_key(p_key text) returns integer
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
    v_kind text := coalesce(current_setting('pomini.kind', true), '');
    v_user text := coalesce(current_setting('pomini.user', true), '');
    n integer;
begin
    if me is null or v_user = '' or v_kind not in ('A', 'U') then
        raise exception 'no person in this session' using errcode = '42501';
    end if;
    if v_kind = 'A' then
        update member set mauthkey = p_key where mid = me and mmsid = v_user;
        get diagnostics n = row_count;
        return n;
    end if;
    update puser set puauthkey = p_key, pustate = '0' where member_mid = me and puid = v_user;
    get diagnostics n = row_count;
    return n;
end
$$;

revoke all on function pomini_set_session_key(text) from public;
grant execute on function pomini_set_session_key(text) to pomini_members;

-- pomini_record_session(key): the session's program user's latest session
-- (pusermulti) is the key's, whichever computer had it before.
create or replace function pomini_record_session(p_key text) returns integer
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
    v_user text := coalesce(current_setting('pomini.user', true), '');
begin
    if me is null or v_user = '' or coalesce(current_setting('pomini.kind', true), '') <> 'U' then
        raise exception 'no program user in this session' using errcode = '42501';
    end if;
    delete from pusermulti where member_mid = me and puid = v_user;
    insert into pusermulti (member_mid, puid, puauthkey) values (me, v_user, p_key);
    return 1;
end
$$;

revoke all on function pomini_record_session(text) from public;
grant execute on function pomini_record_session(text) to pomini_members;

-- pomini_release_session_key(kind, id, key, signed off): clears the key of the
-- administrator (kind 'A', id its ID) or of a program user (kind 'U', id the
-- user's ID; signed off: pustate '1' as well). With a key, only while the
-- person's stored key is that key (a computer releasing what it holds).
-- Without one, only the session's own person, or any user for the
-- administrator (who manages the users). Returns the rows changed.
create or replace function pomini_release_session_key(p_kind text, p_id text, p_key text,
                                                      p_signed_off boolean) returns integer
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
    v_kind text := coalesce(current_setting('pomini.kind', true), '');
    v_user text := coalesce(current_setting('pomini.user', true), '');
    v_key text := coalesce(p_key, '');
    n integer;
begin
    if me is null or v_user = '' or v_kind not in ('A', 'U') then
        raise exception 'no person in this session' using errcode = '42501';
    end if;
    if p_kind = 'A' then
        if v_key = '' and not (v_kind = 'A' and p_id = v_user) then
            raise exception 'the key of another person' using errcode = '42501';
        end if;
        update member set mauthkey = ''
         where mid = me and mmsid = p_id and (v_key = '' or mauthkey = v_key);
    elsif p_kind = 'U' then
        if v_key = '' and not (v_kind = 'A' or p_id = v_user) then
            raise exception 'the key of another person' using errcode = '42501';
        end if;
        update puser set puauthkey = '', pustate = case when p_signed_off then '1' else pustate end
         where member_mid = me and puid = p_id and (v_key = '' or puauthkey = v_key);
    else
        raise exception 'invalid person kind "%"', p_kind using errcode = '22023';
    end if;
    get diagnostics n = row_count;
    return n;
end
$$;

revoke all on function pomini_release_session_key(text, text, text, boolean) from public;
grant execute on function pomini_release_session_key(text, text, text, boolean) to pomini_members;
