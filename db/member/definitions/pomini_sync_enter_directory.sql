-- The company's business number and name follow to the base directory (see
-- pomini_sync_member_directory.sql).
create or replace function pomini_sync_enter_directory() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if pomini_mid() is null or new.ecode <> '00'
       or (new.eno is not distinct from old.eno and new.ename is not distinct from old.ename) then
        return null;
    end if;
    perform dblink_exec('pomini_base',
                        format('update enter set eno = %L, ename = %L where member_mid = %L and ecode = %L',
                               new.eno, new.ename, new.member_mid, new.ecode));
    return null;
end
$$;

drop trigger if exists enter_directory_sync on enter;
create trigger enter_directory_sync after update of eno, ename on enter
    for each row execute function pomini_sync_enter_directory();
