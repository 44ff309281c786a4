-- Tenant isolation. Every member logs in with its own role (m_<mid>), member of
-- the group pomini_members that holds the DML grants. member_role maps the
-- session's login role to its member ID; row-level security compares each
-- member-keyed row with that ID, so nothing a session sends (set role,
-- set_config, reset role) widens what it sees.

create extension if not exists pgcrypto;

do $$
begin
    if not exists (select from pg_roles where rolname = 'pomini_members') then
        create role pomini_members nologin;
    end if;
    if not exists (select from pg_roles where rolname = 'pomini_anon') then
        create role pomini_anon nologin;
    end if;
    if not exists (select from pg_roles where rolname = 'pomini_server') then
        create role pomini_server nologin createrole;
    end if;
    execute format('revoke all on database %I from public', current_database());
    execute format('grant connect on database %I to pomini_members, pomini_server',
                   current_database());
end
$$;

revoke all on schema public from public;
grant usage on schema public to pomini_members, pomini_server;

create table member_role (
    rolname name primary key,
    mid varchar(10) not null unique
);
revoke all on member_role from public;

-- The member ID of the logged-in role (null for any other role).
create function pomini_mid() returns varchar
    language sql stable security definer
    set search_path = pg_catalog, public
as $$ select mid from public.member_role where rolname = session_user $$;
revoke all on function pomini_mid() from public;
grant execute on function pomini_mid() to pomini_members;

-- Puts every member-keyed table of this database under forced row-level
-- security with DML-only grants. Run after each migration, so a new table
-- cannot be forgotten.
create function pomini_secure_tables() returns void
    language plpgsql
    set search_path = pg_catalog, public
as $$
declare
    keys constant text[] := array['member_mid', 'mid', 'tm_mid', 'site_member_mid', 'nmid', 'logmid'];
    t record;
    k text;
begin
    for t in
        select c.oid, c.relname from pg_class c
        join pg_namespace n on n.oid = c.relnamespace
        where n.nspname = 'public' and c.relkind in ('r', 'p')
          and c.relname not in ('member_role', 'schema_migrations')
    loop
        select a.attname into k from pg_attribute a
        where a.attrelid = t.oid and a.attnum > 0 and not a.attisdropped
          and a.attname::text = any (keys)
        order by array_position(keys, a.attname::text)
        limit 1;
        if k is null then
            continue;
        end if;
        execute format('alter table %I enable row level security', t.relname);
        execute format('alter table %I force row level security', t.relname);
        execute format('revoke all on %I from public', t.relname);
        execute format('grant select, insert, update, delete on %I to pomini_members', t.relname);
        if k = 'mid' and exists (select from pg_attribute
                                 where attrelid = t.oid and attname = 'tmid' and not attisdropped) then
            -- Notices between members: the sender writes, both ends read, the
            -- receiver may mark them read, only the sender deletes.
            execute format('drop policy if exists pomini_own on %I', t.relname);
            execute format('drop policy if exists pomini_own_read on %I', t.relname);
            execute format('drop policy if exists pomini_own_insert on %I', t.relname);
            execute format('drop policy if exists pomini_own_update on %I', t.relname);
            execute format('drop policy if exists pomini_own_delete on %I', t.relname);
            execute format('create policy pomini_own_read on %I for select to pomini_members '
                           'using (mid = (select pomini_mid()) or tmid = (select pomini_mid()))',
                           t.relname);
            execute format('create policy pomini_own_insert on %I for insert to pomini_members '
                           'with check (mid = (select pomini_mid()))', t.relname);
            execute format('create policy pomini_own_update on %I for update to pomini_members '
                           'using (mid = (select pomini_mid()) or tmid = (select pomini_mid())) '
                           'with check (mid = (select pomini_mid()) or tmid = (select pomini_mid()))',
                           t.relname);
            execute format('create policy pomini_own_delete on %I for delete to pomini_members '
                           'using (mid = (select pomini_mid()))', t.relname);
        else
            execute format('drop policy if exists pomini_own on %I', t.relname);
            execute format('create policy pomini_own on %I for all to pomini_members '
                           'using (%I = (select pomini_mid())) with check (%I = (select pomini_mid()))',
                           t.relname, k, k);
        end if;
    end loop;
end
$$;
revoke all on function pomini_secure_tables() from public;

-- Sign-up and removal of a member, callable by the server's own login. The
-- login role itself is created by the caller (CREATE ROLE cannot run inside a
-- function of another database); these record it and give it its links.
create function pomini_register_member(p_mid text, p_link_password text) returns void
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
declare
    rol text;
    r record;
    s record;
    taken boolean;
begin
    if p_mid !~ '^[A-Z0-9]{1,10}$' then
        raise exception 'invalid member id' using errcode = '22023';
    end if;
    rol := 'm_' || lower(p_mid);
    if to_regclass('public.member') is not null then
        execute 'select exists (select from member where mid = $1)' into taken using p_mid;
        if taken then
            raise exception 'member id already in use' using errcode = '23505';
        end if;
    end if;
    select * into r from pg_roles where rolname = rol;
    if not found then
        raise exception 'role % does not exist', rol using errcode = '42704';
    end if;
    if r.rolsuper or r.rolcreaterole or r.rolcreatedb or r.rolbypassrls or r.rolreplication
       or not pg_has_role(rol, 'pomini_members', 'member') then
        raise exception 'role % is not a plain member role', rol using errcode = '42501';
    end if;
    insert into member_role (rolname, mid) values (rol, p_mid);
    for s in select srvname from pg_foreign_server where srvname like 'pomini\_%' loop
        execute format('create user mapping for %I server %I options (user %L, password %L)',
                       rol, s.srvname, rol, p_link_password);
    end loop;
end
$$;

-- Removes a member's mapping, its member_role row and, with p_purge, every row
-- it owns in this database.
create function pomini_unregister_member(p_mid text, p_purge boolean) returns void
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
declare
    keys constant text[] := array['member_mid', 'mid', 'tm_mid', 'site_member_mid', 'nmid', 'logmid'];
    rol text;
    t record;
    s record;
begin
    if p_mid !~ '^[A-Z0-9]{1,10}$' then
        raise exception 'invalid member id' using errcode = '22023';
    end if;
    rol := 'm_' || lower(p_mid);
    if p_purge then
        for t in
            select c.relname, (select a.attname from pg_attribute a
                               where a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
                                 and a.attname::text = any (keys)
                               order by array_position(keys, a.attname::text) limit 1) as k
            from pg_class c join pg_namespace n on n.oid = c.relnamespace
            where n.nspname = 'public' and c.relkind in ('r', 'p')
              and c.relname not in ('member_role', 'schema_migrations')
        loop
            if t.k is not null then
                execute format('delete from %I where %I = $1', t.relname, t.k) using p_mid;
            end if;
        end loop;
    end if;
    for s in select srvname from pg_foreign_server where srvname like 'pomini\_%' loop
        execute format('drop user mapping if exists for %I server %I', rol, s.srvname)
;
    end loop;
    delete from member_role where mid = p_mid;
end
$$;
revoke all on function pomini_register_member(text, text) from public;
revoke all on function pomini_unregister_member(text, boolean) from public;
grant execute on function pomini_register_member(text, text) to pomini_server;
grant execute on function pomini_unregister_member(text, boolean) to pomini_server;


-- Passwords are kept as bcrypt hashes. Plain values written by the client are
-- hashed on the way in, so its insert and update statements keep working.
create function pomini_is_hash(v text) returns boolean
    language sql immutable
as $$ select v ~ '^\$2[abxy]\$[0-9]{2}\$[./A-Za-z0-9]{53}$' $$;

create function pomini_hash(v text) returns text
    language sql volatile
    set search_path = pg_catalog, public
as $$ select case when v is null or pomini_is_hash(v) then v else crypt(v, gen_salt('bf', 8)) end $$;

-- Exact comparison of a typed password with a stored hash (case matters).
create function pomini_password_matches(typed text, stored text) returns boolean
    language sql stable
    set search_path = pg_catalog, public
as $$ select coalesce(typed is not null and pomini_is_hash(stored) and crypt(typed, stored) = stored, false) $$;

