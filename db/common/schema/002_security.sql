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
