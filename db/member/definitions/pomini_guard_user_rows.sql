-- Users and their rights are the administrator's. A program user may mark
-- its own and other users' sign-in state (the login does), nothing else of a
-- user row.
create or replace function pomini_guard_user_rows() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if coalesce(current_setting('pomini.kind', true), '') <> 'U' then
        return coalesce(new, old);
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
