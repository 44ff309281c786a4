-- Sessions and failed logins, shared by every server of the cluster (the base
-- server and each application server with its backup reach this database
-- with their own login). A token is valid while its session row is: Logout
-- deletes one row, a password change or the member's removal all of its rows.
-- Only the servers' login calls these functions.

create table if not exists pomini_session (
    id text primary key,                -- digest of the token's random part
    session_mid varchar(10) not null,
    expires timestamptz not null
);
create index if not exists pomini_session_mid_idx on pomini_session (session_mid);
create index if not exists pomini_session_expires_idx on pomini_session (expires);
revoke all on pomini_session from public;

create or replace function pomini_session_open(p_mid text, p_id text, p_expires timestamptz)
    returns void
    language sql volatile security definer
    set search_path = pg_catalog, public
as $$
    delete from pomini_session where expires < now() - interval '1 minute';
    insert into pomini_session (id, session_mid, expires) values (p_id, p_mid, p_expires)
    on conflict (id) do nothing;
$$;

-- A removed member (no directory password) has no valid session either.
create or replace function pomini_session_valid(p_mid text, p_id text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select exists (select from pomini_session
                   where id = p_id and session_mid = p_mid and expires > now())
       and exists (select from member_password where dirmid = p_mid)
$$;

create or replace function pomini_session_close(p_id text) returns void
    language sql volatile security definer
    set search_path = pg_catalog, public
as $$ delete from pomini_session where id = p_id $$;

revoke all on function pomini_session_open(text, text, timestamptz) from public;
revoke all on function pomini_session_valid(text, text) from public;
revoke all on function pomini_session_close(text) from public;
grant execute on function pomini_session_open(text, text, timestamptz) to pomini_server;
grant execute on function pomini_session_valid(text, text) to pomini_server;
grant execute on function pomini_session_close(text) to pomini_server;

-- A new password ends every session of the member.
create or replace function pomini_set_directory_password(p_pw text) returns void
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
    delete from pomini_session where session_mid = me;
end
$$;

-- Failed logins per member and address, in a window: every server counts
-- into the same rows, so a backup host does not give five more tries.
create table if not exists pomini_login_failure (
    fail_mid varchar(10) not null,
    address varchar(64) not null,
    failures integer not null,
    first_at timestamptz not null,
    primary key (fail_mid, address)
);
revoke all on pomini_login_failure from public;

-- Seconds this member and address must still wait (0: may try).
create or replace function pomini_login_wait(p_mid text, p_address text, p_limit integer,
                                             p_window_s integer) returns integer
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select coalesce((select greatest(1, ceil(extract(epoch from
                         first_at + make_interval(secs => p_window_s) - now())))::integer
                     from pomini_login_failure
                     where fail_mid = p_mid and address = p_address and failures >= p_limit
                       and first_at + make_interval(secs => p_window_s) > now()), 0)
$$;

create or replace function pomini_login_failed(p_mid text, p_address text, p_window_s integer)
    returns void
    language sql volatile security definer
    set search_path = pg_catalog, public
as $$
    delete from pomini_login_failure where first_at < now() - make_interval(secs => p_window_s);
    insert into pomini_login_failure (fail_mid, address, failures, first_at)
    values (p_mid, left(p_address, 64), 1, now())
    on conflict (fail_mid, address) do update set failures = pomini_login_failure.failures + 1;
$$;

create or replace function pomini_login_succeeded(p_mid text, p_address text) returns void
    language sql volatile security definer
    set search_path = pg_catalog, public
as $$ delete from pomini_login_failure where fail_mid = p_mid and address = left(p_address, 64) $$;

revoke all on function pomini_login_wait(text, text, integer, integer) from public;
revoke all on function pomini_login_failed(text, text, integer) from public;
revoke all on function pomini_login_succeeded(text, text) from public;
grant execute on function pomini_login_wait(text, text, integer, integer) to pomini_server;
grant execute on function pomini_login_failed(text, text, integer) to pomini_server;
grant execute on function pomini_login_succeeded(text, text) to pomini_server;

-- The directory row routes the member's logins: its server, state and dates
-- are the operator's to change, and a member session cannot remove it and
-- write it again with other values.
create or replace function pomini_guard_directory_row() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if not has_function_privilege('pomini_mid()', 'execute') or pomini_mid() is null then
        return coalesce(new, old);
    end if;
    if tg_op = 'DELETE' or new.mserver is distinct from old.mserver
       or new.mchk is distinct from old.mchk or new.mid is distinct from old.mid then
        raise exception 'directory row of a member is read-only for its sessions'
            using errcode = '42501';
    end if;
    return new;
end
$$;
drop trigger if exists member_guard_directory on member;
create trigger member_guard_directory before update or delete on member
    for each row execute function pomini_guard_directory_row();
