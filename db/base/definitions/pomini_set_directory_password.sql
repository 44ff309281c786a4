-- Sets the logged-in member's directory password (plain text is hashed). A new
-- password ends every session of the member.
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

revoke all on function pomini_set_directory_password(text) from public;
grant execute on function pomini_set_directory_password(text) to pomini_members;
