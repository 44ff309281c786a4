-- Password triggers, checks and grants of this database; the shared
-- isolation rules and hash helpers are in common/002_security.sql.

create function pomini_hash_member_passwords() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if tg_op = 'INSERT' or new.mpw is distinct from old.mpw then
        new.mpw := pomini_hash(new.mpw);
    end if;
    if tg_op = 'INSERT' or new.mmspw is distinct from old.mmspw then
        new.mmspw := pomini_hash(new.mmspw);
    end if;
    return new;
end
$$;
create trigger member_hash_passwords before insert or update on member
    for each row execute function pomini_hash_member_passwords();

create function pomini_hash_user_password() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if tg_op = 'INSERT' or new.pupw is distinct from old.pupw then
        new.pupw := pomini_hash(new.pupw);
    end if;
    return new;
end
$$;
create trigger puser_hash_password before insert or update on puser
    for each row execute function pomini_hash_user_password();

create function pomini_check_member_password(p_mid text, p_pw text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
as $$ select coalesce((select pomini_password_matches(p_pw, mpw) from member where mid = p_mid), false) $$;
revoke all on function pomini_check_member_password(text, text) from public;
grant execute on function pomini_check_member_password(text, text) to pomini_server;

-- Checks for the logged-in member's own administrator and program users.
create function pomini_check_admin_password(p_pw text) returns boolean
    language sql stable
    set search_path = pg_catalog, public
as $$
    select coalesce((select pomini_password_matches(p_pw, mmspw) from member
                     where mid = pomini_mid()), false)
$$;
create function pomini_check_admin_password(p_mmsid text, p_pw text) returns boolean
    language sql stable
    set search_path = pg_catalog, public
as $$
    select coalesce((select pomini_password_matches(p_pw, mmspw) from member
                     where mid = pomini_mid() and mmsid = p_mmsid), false)
$$;
create function pomini_check_user_password(p_puid text, p_pw text) returns boolean
    language sql stable
    set search_path = pg_catalog, public
as $$
    select coalesce((select pomini_password_matches(p_pw, pupw) from puser
                     where member_mid = pomini_mid() and puid = p_puid), false)
$$;
revoke all on function pomini_check_admin_password(text) from public;
revoke all on function pomini_check_admin_password(text, text) from public;
revoke all on function pomini_check_user_password(text, text) from public;
grant execute on function pomini_check_admin_password(text) to pomini_members;
grant execute on function pomini_check_admin_password(text, text) to pomini_members;
grant execute on function pomini_check_user_password(text, text) to pomini_members;

select pomini_secure_tables();

grant select on ddd, nationalcode, boyuntax to pomini_members;
