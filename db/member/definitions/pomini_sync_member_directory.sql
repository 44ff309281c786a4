-- The base directory keeps copies of the member password (in its owner-only
-- table) and of the company's business number and name; changes made in a
-- member session follow there through the owner's link (and fail with it, so
-- the two never part silently). Maintenance by the owner (no member session)
-- is not copied. This one copies the password, as the hash the member row
-- holds; the directory ends the member's sessions when it changes.
create or replace function pomini_sync_member_directory() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
begin
    if pomini_mid() is null or new.mpw is not distinct from old.mpw then
        return null;
    end if;
    update pomini_link.base_member_password set mpw = new.mpw where dirmid = new.mid;
    if not found then
        insert into pomini_link.base_member_password (dirmid, mpw) values (new.mid, new.mpw);
    end if;
    return null;
end
$$;

revoke all on function pomini_sync_member_directory() from public;

drop trigger if exists member_directory_sync on member;
create trigger member_directory_sync after update of mpw on member
    for each row execute function pomini_sync_member_directory();
