-- Sets the logged-in member's first directory password, at sign-up (plain
-- text is hashed). Later changes reach the directory from the member database
-- only, where the member's own rules hold (pomini_sync_member_directory).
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
    on conflict (dirmid) do nothing;
    if not found then
        raise exception 'the directory password changes with the member''s own password only'
            using errcode = '42501';
    end if;
end
$$;

revoke all on function pomini_set_directory_password(text) from public;
grant execute on function pomini_set_directory_password(text) to pomini_members;
