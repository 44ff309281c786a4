-- A directory password is stored hashed, however it arrives (a plain value is
-- hashed, a hash kept), and a new one ends every session of the member.
create or replace function pomini_directory_password_hash() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
begin
    new.mpw := pomini_hash(new.mpw);
    return new;
end
$$;

revoke all on function pomini_directory_password_hash() from public;

create or replace function pomini_directory_password_written() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
begin
    if tg_op = 'UPDATE' and new.mpw is not distinct from old.mpw then
        return null;
    end if;
    delete from pomini_session where session_mid = new.dirmid;
    return null;
end
$$;

revoke all on function pomini_directory_password_written() from public;

drop trigger if exists member_password_hash on member_password;
create trigger member_password_hash before insert or update on member_password
    for each row execute function pomini_directory_password_hash();
drop trigger if exists member_password_written on member_password;
create trigger member_password_written after insert or update on member_password
    for each row execute function pomini_directory_password_written();
