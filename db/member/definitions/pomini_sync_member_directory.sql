-- The base directory keeps copies of the member password (in its owner-only
-- table, set through the directory's own function) and of the company's
-- business number and name; changes made in a member session follow there
-- through the member's own link (and fail with it, so the two never part
-- silently). Maintenance by the owner (no member session) is not copied.
-- This one copies the password.
create or replace function pomini_sync_member_directory() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if pomini_mid() is null or new.mpw is not distinct from old.mpw then
        return null;
    end if;
    perform * from dblink('pomini_base',
                          format('select pomini_set_directory_password(%L)', new.mpw))
        as t(done text);
    return null;
end
$$;

drop trigger if exists member_directory_sync on member;
create trigger member_directory_sync after update of mpw on member
    for each row execute function pomini_sync_member_directory();
