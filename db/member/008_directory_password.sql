-- The directory keeps the member password in an owner-only table now; the copy
-- goes through the directory's own function.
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
