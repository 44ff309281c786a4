-- Sign-up and removal of a member, callable by the server's own login. The
-- login role itself is created by the caller (CREATE ROLE cannot run inside a
-- function of another database); these record it.
create or replace function pomini_register_member(p_mid text, p_link_password text) returns void
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
declare
    rol text;
    r record;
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
    -- No link of its own: what a member's session reads and writes of the other
    -- databases goes through the owner's links (p_link_password is no longer
    -- used; callers still pass it).
    insert into member_role (rolname, mid) values (rol, p_mid);
end
$$;

revoke all on function pomini_register_member(text, text) from public;
grant execute on function pomini_register_member(text, text) to pomini_server;
