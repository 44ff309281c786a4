-- Users and their rights are the administrator's. A program user changes no
-- user row itself; its sign-in marks (key and state, its own or a released
-- one) change through pomini_session_keys' functions, which run as their
-- owner and change those columns only.
create or replace function pomini_guard_user_rows() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if coalesce(current_setting('pomini.kind', true), '') <> 'U' then
        return coalesce(new, old);
    end if;
    -- The session's own statement: nothing. Inside the sign-in functions
    -- (their owner's statements): the marks only.
    if current_user = session_user then
        raise exception 'users are managed by the administrator' using errcode = '42501';
    end if;
    if tg_op <> 'UPDATE'
       or (to_jsonb(new) - 'puauthkey' - 'pustate' - 'pupw_set')
          is distinct from (to_jsonb(old) - 'puauthkey' - 'pustate' - 'pupw_set') then
        raise exception 'users are managed by the administrator' using errcode = '42501';
    end if;
    return new;
end
$$;

drop trigger if exists puser_guard_rows on puser;
create trigger puser_guard_rows before insert or update or delete on puser
    for each row execute function pomini_guard_user_rows();
