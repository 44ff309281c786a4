-- The company's business number and name follow to the base directory (see
-- pomini_sync_member_directory.sql), where the number is checked against the
-- other members' verified ones.
create or replace function pomini_sync_enter_directory() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
begin
    if pomini_mid() is null or new.ecode <> '00'
       or (new.eno is not distinct from old.eno and new.ename is not distinct from old.ename) then
        return null;
    end if;
    update pomini_link.base_enter set eno = new.eno, ename = new.ename
    where member_mid = new.member_mid and ecode = new.ecode;
    return null;
end
$$;

revoke all on function pomini_sync_enter_directory() from public;

drop trigger if exists enter_directory_sync on enter;
create trigger enter_directory_sync after update of eno, ename on enter
    for each row execute function pomini_sync_enter_directory();
