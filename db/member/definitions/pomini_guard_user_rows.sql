-- Users and their rights are the administrator's. A program user changes no
-- user row itself; its sign-in marks (key and state, its own or a released
-- one) change through pomini_session_keys' functions, which run as their
-- owner and change those columns only. The statement's own check refuses a
-- program user's statement on puser even when it finds no row it may see (a
-- site-bound user sees only its own), so that it is an error, not "0 rows".
create or replace function pomini_guard_user_rows() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if coalesce(current_setting('pomini.kind', true), '') <> 'U' then
        return coalesce(new, old);
    end if;
    if tg_level = 'STATEMENT' then
        if current_user = session_user then
            raise exception 'users are managed by the administrator' using errcode = '42501';
        end if;
        return null;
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
drop trigger if exists puser_guard_statement on puser;
create trigger puser_guard_statement before insert or update or delete on puser
    for each statement execute function pomini_guard_user_rows();

-- A site-bound user reads its own user row only: the login reads it, and its
-- password change proves the old one in a statement on that row. The other
-- users' names, sites, rights and sign-in marks are the administrator's (and
-- a program user's without a site, who works for every site).
drop policy if exists pomini_user_own_row on puser;
create policy pomini_user_own_row on puser as restrictive for select to pomini_members
    using ((select coalesce(current_setting('pomini.site', true), '')) = ''
           or puid = (select current_setting('pomini.user', true)));
