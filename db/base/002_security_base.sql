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
    return new;
end
$$;
create trigger member_hash_passwords before insert or update on member
    for each row execute function pomini_hash_member_passwords();

-- Member password check for the server's own login, before a member session exists.
create function pomini_check_member_password(p_mid text, p_pw text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
as $$ select coalesce((select pomini_password_matches(p_pw, mpw) from member where mid = p_mid), false) $$;
revoke all on function pomini_check_member_password(text, text) from public;
grant execute on function pomini_check_member_password(text, text) to pomini_server;

select pomini_secure_tables();

grant select on serverinfo, notice to pomini_members;

-- Before login the base server may read only the server list, the directory
-- columns that route a member, business numbers (sign-up duplicate check) and
-- the operator notices.
do $$ begin execute format('grant connect on database %I to pomini_anon', current_database()); end $$;
grant usage on schema public to pomini_anon;
grant select on serverinfo, notice to pomini_anon;
grant select (mid, mserver, mchk, modate) on member to pomini_anon;
grant select (eno) on enter to pomini_anon;
create policy pomini_anon_read on member for select to pomini_anon using (true);
create policy pomini_anon_read on enter for select to pomini_anon using (true);
