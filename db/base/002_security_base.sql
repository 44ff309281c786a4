-- Password checks and grants of this database; the shared
-- isolation rules and hash helpers are in common/002_security.sql.

-- Member password check for the server's own login, before a member session exists.
create function pomini_check_member_password(p_mid text, p_pw text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select coalesce((select pomini_password_matches(p_pw, mpw) from member_password
                     where dirmid = p_mid), false)
$$;
revoke all on function pomini_check_member_password(text, text) from public;
grant execute on function pomini_check_member_password(text, text) to pomini_server;

-- Sets the logged-in member's directory password (plain text is hashed).
create function pomini_set_directory_password(p_pw text) returns void
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
begin
    if me is null or p_pw is null then
        raise exception 'no member session or no password' using errcode = '42501';
    end if;
    insert into member_password (dirmid, mpw) values (me, pomini_hash(p_pw))
    on conflict (dirmid) do update set mpw = excluded.mpw;
end
$$;
revoke all on function pomini_set_directory_password(text) from public;
grant execute on function pomini_set_directory_password(text) to pomini_members;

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
