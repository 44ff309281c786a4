-- Sign-in keys are written by pomini_session_keys' functions only: a member's
-- session (whoever its person) that sets member.mauthkey or puser.puauthkey
-- itself, or writes pusermulti, is refused. Inside those functions the
-- statement runs as their owner, not as the session's login, and passes. A
-- new user row starts without a key.
create or replace function pomini_guard_session_keys() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
declare
    changed boolean;
begin
    if current_user <> session_user or not has_function_privilege('pomini_mid()', 'execute')
       or pomini_mid() is null then
        return coalesce(new, old);
    end if;
    -- One table's fields per statement: a record has only its own table's.
    if tg_table_name = 'member' then
        changed := new.mauthkey is distinct from old.mauthkey;
    elsif tg_table_name = 'puser' and tg_op = 'INSERT' then
        changed := coalesce(new.puauthkey, '') <> '';
    elsif tg_table_name = 'puser' then
        changed := new.puauthkey is distinct from old.puauthkey;
    else
        changed := true;
    end if;
    if changed then
        raise exception 'sign-in keys change through the sign-in functions only'
            using errcode = '42501';
    end if;
    return coalesce(new, old);
end
$$;

drop trigger if exists member_guard_session_key on member;
create trigger member_guard_session_key before update on member
    for each row execute function pomini_guard_session_keys();
drop trigger if exists puser_guard_session_key on puser;
create trigger puser_guard_session_key before insert or update on puser
    for each row execute function pomini_guard_session_keys();
drop trigger if exists pusermulti_guard_session_key on pusermulti;
create trigger pusermulti_guard_session_key before insert or update or delete on pusermulti
    for each row execute function pomini_guard_session_keys();

-- A program user reads its own last session only.
drop policy if exists pomini_person_read on pusermulti;
create policy pomini_person_read on pusermulti as restrictive for select to pomini_members
    using ((select coalesce(current_setting('pomini.kind', true), '')) <> 'U'
           or puid = (select current_setting('pomini.user', true)));
